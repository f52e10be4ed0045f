#pragma once
// Rebuilds of faulty BMP files as pure byte-to-byte functions. Each takes the whole
// file and gives the bytes the standard reading should see instead.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "BMPFormat.h"

namespace bowmend {

// Offset of the pixel data after a full 256-entry colour table.
constexpr std::size_t FullTableEnd = HeadersSize + 256 * 4;  // 1078

// Some writers store biClrUsed = biClrImportant = 200 or 224 but still write a full
// 256-entry table: the N to keep, or nothing when the file is not one of them.
std::optional<std::uint32_t> PaletteRepairCount(const TBitmapInfoHeader& info);
// Keeps the first N table entries and takes the pixels from offset 1078.
// Raises EReadError when the file ends before 1078.
std::vector<std::uint8_t> RepairPalette(std::span<const std::uint8_t> file, std::uint32_t count);

// 8-bit files 2080 pixels wide whose biSizeImage disagrees with width x height.
bool NeedsImageSizeRepair(const TBitmapInfoHeader& info);
// The file with biSizeImage set to the 32-bit product width x height.
std::vector<std::uint8_t> RepairImageSize(std::span<const std::uint8_t> file);

// The product both the test and the repair use: a 32-bit product that wraps, as the
// faulty writers computed it.
std::int32_t WrappedPixelCount(const TBitmapInfoHeader& info);

}  // namespace bowmend
