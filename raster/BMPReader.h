#pragma once
// The standard BMP reading: every variant the format allows, from the stream's
// position to its end, into image, with the image's MissingRows set. Raises
// EInvalidGraphic or EReadError, each with the reason after its usual text.

#include <cstdint>
#include <span>
#include <vector>

#include "BMPFormat.h"
#include "ExtBitmap.h"

namespace bowmend {

class TStream;

// Whether the pixels are looked for where bfOffBits points (see BMPReader.cpp) or
// right after the colour table. Rebuilt copies of faulty files take the latter.
enum class TOffBits { Ignored, Followed };

void ReadStandardBmp(TStream& stream, TExtBitmap& image, TOffBits offBits = TOffBits::Ignored);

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
// Returns how many rows the data did not reach.
int DecodeDisplayBmp(const TBmpLayout& layout, std::span<const std::uint8_t> data,
                     TExtBitmap& image);

}  // namespace bowmend
