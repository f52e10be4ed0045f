#pragma once
// Bottom rows that no corrected band reached are black: copy the lowest ordinary row
// over them.

#include <cstdint>
#include <vector>

#include "engine/core/ImagePart.h"
#include "raster/image/ExtBitmap.h"

namespace bowmend {

constexpr int DarkRowLevel = 36;  // a row is dark when its bytes average below 12
constexpr int MaxDarkRows = 15;

// Whether an image of this size and format gets the repair at all.
bool RepairsDarkRows(int width, int height, TPixelFormat format);

// bottom: the image's last MaxDarkRows rows of 24-bit pixels, top to bottom, wherever
// they are kept. Returns whether it changed any.
bool FillDarkRows(const std::vector<std::uint8_t*>& bottom, int width);

void FillDarkBottomLines(TExtBitmap& image);
// The same for a run over part of the image: only the part that ends it has its bottom.
void FillDarkBottomLines(TExtBitmap& image, const TImagePart& part);

}  // namespace bowmend
