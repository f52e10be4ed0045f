#pragma once
// Alpha premultiplication of 32-bit pixels: each of the three colour bytes c becomes
// (alpha * c) div 255, truncated; alpha stays.

#include <cstdint>

namespace bowmend {

class TExtBitmap;

void PremultiplyRow(std::uint8_t* pixels, int width);
// Every row of a 32-bit bitmap; other formats are left alone.
void PremultiplyAlpha(TExtBitmap& bitmap);

}  // namespace bowmend
