#pragma once
// The standard BMP reading: every variant the format allows, from the stream's
// position to its end, into image, with the image's MissingRows set. Raises
// EInvalidGraphic or EReadError, each with the reason after its usual text.

#include <cstdint>
#include <span>
#include <vector>

#include "BMPFormat.h"
#include "raster/image/ExtBitmap.h"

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

// Plain 8 or 24 bits: the formats read straight into rows and corrected.
bool IsWorkingFormat(const TBitmapInfoHeader& info);

// Where a file's pixel rows lie and how much of them the file holds.
struct TBmpPixels {
    TBmpLayout Layout;
    std::uint64_t Start = 0;      // offset of the first stored row
    std::uint64_t Available = 0;  // bytes of pixel data the file holds from there

    TPixelFormat Format() const {
        return Layout.Info.biBitCount == 8 ? TPixelFormat::pf8bit : TPixelFormat::pf24bit;
    }
    std::size_t Stride() const { return RowStride(Layout.Width, Format()); }
    // The image row (0 at the top) that the file stores i-th.
    int ImageRow(int i) const { return Layout.BottomUp ? Layout.Height - 1 - i : i; }
    // Bytes of the i-th stored row the file holds: a whole row, part of one, or none.
    std::size_t HeldBytes(int i) const;
    // Rows not held whole: the last ones the file stores.
    int MissingRows() const;
};

// Reads the headers and the colour table and finds the pixels, with every check and
// limit of ReadStandardBmp, leaving the stream at the first stored row.
TBmpPixels LocateBmpPixels(TStream& stream, TOffBits offBits);

// Decodes 1, 4, 16 and 32 bits, bit fields and run-length data into a 32-bit image.
// Returns how many rows the data did not reach.
int DecodeDisplayBmp(const TBmpLayout& layout, std::span<const std::uint8_t> data,
                     TExtBitmap& image);

}  // namespace bowmend
