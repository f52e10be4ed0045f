#pragma once
// The standard BMP reading: every variant the format allows, from the stream's
// position to its end, into image. Raises EInvalidGraphic or EReadError.

#include <cstdint>
#include <span>
#include <vector>

#include "BMPFormat.h"
#include "ExtBitmap.h"

namespace bowmend {

class TStream;

void ReadStandardBmp(TStream& stream, TExtBitmap& image);

// What the display decoders need to know of a file beyond its headers.
struct TBmpLayout {
    TBitmapInfoHeader Info;
    std::uint32_t Masks[3] = {0, 0, 0};  // red, green, blue
    TPalette Colours;                    // the colour table, at most 256 entries
    bool BottomUp = true;
    int Width = 0;
    int Height = 0;
};

// Decodes 1, 4, 16 and 32 bits, bit fields and run-length data into a 32-bit image.
void DecodeDisplayBmp(const TBmpLayout& layout, std::span<const std::uint8_t> data,
                      TExtBitmap& image);

}  // namespace bowmend
