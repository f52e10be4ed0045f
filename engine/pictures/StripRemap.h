#pragma once
// Applies a remap table to one scan band: source strip in, corrected strip out.

#include <cstdint>

#include "RemapArray.h"
#include "raster/image/ExtBitmap.h"

namespace bowmend {

// 24-bit strips wider than this are remapped pixel by pixel instead of by the library.
constexpr int LibraryRemapMaxWidth = 10900;

// dest must have the table's size. interpolation 1 is linear; useCanvas forces the
// pixel-by-pixel path, which takes 0 as nearest and anything else as linear.
void RemapStrip(const TRemapArray& table, TExtBitmap& source, TExtBitmap& dest,
                std::int32_t interpolation, bool useCanvas);

}  // namespace bowmend
