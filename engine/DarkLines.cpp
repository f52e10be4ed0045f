/*
 * Walks up from the bottom of a 24-bit image while the rows are nearly black, then copies the row
 * where the walk stopped over those below it.
 */
#include "DarkLines.h"

#include <cstring>
#include <numeric>

namespace bowmend {

namespace {

bool IsDarkRow(const TExtBitmap& image, int row) {
    const std::uint8_t* p = image.ScanLine(row);
    const std::size_t bytes = 3 * static_cast<std::size_t>(image.Width());
    // The 64-bit start value makes the whole sum 64-bit. At width 100 the limit is 3600, so 300
    // bytes of exactly 12 are not dark.
    const std::uint64_t sum = std::accumulate(p, p + bytes, std::uint64_t{0});
    return sum < std::uint64_t{DarkRowLevel} * static_cast<std::uint64_t>(image.Width());
}

}  // namespace

void FillDarkBottomLines(TExtBitmap& image) {
    const int h = image.Height();
    if (image.Width() < 100 || h < 100 || image.PixelFormat() != TPixelFormat::pf24bit) return;
    int examined = 0, last = h - 1;
    bool anyDark = false, dark = true;
    while (dark && examined < MaxDarkRows) {
        // With h = 200 and two dark rows, last goes 199, 198, 197, and row 197 is copied over 198
        // and 199.
        last = h - 1 - examined;
        dark = IsDarkRow(image, last);
        anyDark = anyDark || dark;
        ++examined;
    }
    if (!anyDark) return;
    const std::size_t bytes = 3 * static_cast<std::size_t>(image.Width());
    for (int row = last + 1; row < h; ++row)
        std::memcpy(image.ScanLine(row), image.ScanLine(last), bytes);
    image.Modified();
}

}  // namespace bowmend
