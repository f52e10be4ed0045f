#pragma once
// Builds BMP files byte by byte, so each test states exactly the fault it reproduces.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "raster/image/ExtBitmap.h"

namespace bowmend::test {

struct TBmpRecipe {
    std::int32_t Width = 1;
    std::int32_t Height = 1;
    std::uint16_t Bits = 24;
    std::uint16_t Planes = 1;
    std::uint32_t Compression = 0;
    std::uint32_t SizeImage = 0;
    std::uint32_t ClrUsed = 0;
    std::uint32_t ClrImportant = 0;
    std::uint32_t HeaderSize = 40;  // 12 writes a core header
    TPalette Table;                 // written as given
    std::vector<std::uint32_t> Masks;
    std::vector<std::uint8_t> Pixels;  // written as given
    std::uint32_t Gap = 0;             // junk bytes before the pixels, which bfOffBits skips
};

std::vector<std::uint8_t> BuildBmp(const TBmpRecipe& spec);

// A palette whose entry k is unlike any grey: (k, 255 - k, k / 2).
TPalette TestPalette(int count);
// count bytes of a fixed pattern.
std::vector<std::uint8_t> Pattern(std::size_t count, unsigned seed = 1);
// Every byte of every row from Pattern.
void FillPattern(TExtBitmap& image, unsigned seed);
// A new image of that format and size, filled from Pattern.
void RandomImage(TExtBitmap& image, TPixelFormat format, int width, int height, unsigned seed);

// Loads bytes through LoadFromStream, starting at position.
void LoadBytes(TExtBitmap& image, std::span<const std::uint8_t> bytes, std::size_t position = 0);

}  // namespace bowmend::test
