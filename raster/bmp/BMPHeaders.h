#pragma once
// What every BMP file this program writes begins with, whole or row by row: both
// headers of an uncompressed bottom-up file, and the check that its sizes fit them.

#include <array>
#include <cstdint>
#include <string>

#include "BMPFormat.h"
#include "raster/image/ExtBitmap.h"

namespace bowmend {

struct TBmpShape {
    int Width = 0;
    int Height = 0;
    TPixelFormat Format = TPixelFormat::pf24bit;
    std::uint32_t Colours = 0;  // colour-table entries written
    std::int32_t XPelsPerMeter = 0;
    std::int32_t YPelsPerMeter = 0;

    std::uint64_t PixelOffset() const { return HeadersSize + 4 * std::uint64_t{Colours}; }
    std::uint64_t FileBytes() const;
};

// bfSize and biSizeImage are 32 bits: a larger file would state wrapped sizes. Raises
// EWriteError "Cannot write WHERE as BMP: ..." before anything is created.
void CheckBmpFits(const TBmpShape& shape, const std::string& where);

std::array<std::uint8_t, HeadersSize> BmpHeaders(const TBmpShape& shape);

}  // namespace bowmend
