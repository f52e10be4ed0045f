#pragma once
// Reading and writing pixels by colour across pixel formats.

#include <cstdint>
#include <unordered_map>

#include "PixelFormat.h"

namespace bowmend {

// The colour of pixel x in a row of the given format and palette.
TColor PixelColour(const std::uint8_t* row, int x, TPixelFormat format, const TPalette& palette);

// Maps colours to the nearest entry of an 8-bit image's palette.
class TNearestIndex {
public:
    explicit TNearestIndex(const TPalette& palette);
    std::uint8_t operator()(TColor colour);

private:
    const TPalette& FPalette;
    bool FGreyRamp;
    std::unordered_map<TColor, std::uint8_t> FCache;
};

// Stores colour as pixel x of a row; 8-bit rows go through nearest.
void StorePixel(std::uint8_t* row, int x, TPixelFormat format, TNearestIndex& nearest,
                TColor colour);

// count pixels by colour, from pixel fromX of a row of one format and palette to pixel
// toX of a row of another.
void ConvertPixels(const std::uint8_t* from, int fromX, TPixelFormat fromFormat,
                   const TPalette& fromPalette, std::uint8_t* to, int toX, TPixelFormat toFormat,
                   TNearestIndex& nearest, int count);

}  // namespace bowmend
