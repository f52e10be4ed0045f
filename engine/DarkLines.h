#pragma once
// Bottom rows that no corrected band reached are black: copy the lowest ordinary row
// over them.

#include "ExtBitmap.h"

namespace bowmend {

constexpr int DarkRowLevel = 36;  // a row is dark when its bytes average below 12
constexpr int MaxDarkRows = 15;

void FillDarkBottomLines(TExtBitmap& image);

}  // namespace bowmend
