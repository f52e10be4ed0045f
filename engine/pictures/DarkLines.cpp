/*
 * Looks upwards from the bottom of an image for dark rows and overwrites them with the row where
 * the search stopped. FillDarkBottomLines decides whether the image qualifies and collects its
 * last rows; FillDarkRows works on bare row pointers, so rows kept elsewhere can be repaired too.
 */
#include "DarkLines.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace bowmend {

namespace {

bool IsDarkRow(const std::uint8_t* p, int width) {
    // Compares sums instead of averages: at width 100 the 300 bytes have to add up to less than
    // 3600, so 3599 is dark and 3600 is not.
    const std::size_t bytes = 3 * static_cast<std::size_t>(width);
    const std::uint64_t sum = std::accumulate(p, p + bytes, std::uint64_t{0});
    return sum < std::uint64_t{DarkRowLevel} * static_cast<std::uint64_t>(width);
}

}  // namespace

bool RepairsDarkRows(int width, int height, TPixelFormat format) {
    return width >= 100 && height >= 100 && format == TPixelFormat::pf24bit;
}

bool FillDarkRows(const std::vector<std::uint8_t*>& bottom, int width) {
    const int h = static_cast<int>(bottom.size());
    int examined = 0, last = h - 1;
    bool anyDark = false, dark = true;
    // Stops at the first row that is not dark and leaves last there. With 15 rows of which 13 and
    // 14 are dark, last ends at 12 and is copied over both.
    while (dark && examined < MaxDarkRows && examined < h) {
        last = h - 1 - examined;
        dark = IsDarkRow(bottom[last], width);
        anyDark = anyDark || dark;
        ++examined;
    }
    // Also covers an empty list, where last is -1 and must not be used as an index.
    if (!anyDark) return false;
    const std::size_t bytes = 3 * static_cast<std::size_t>(width);
    for (int row = last + 1; row < h; ++row) std::memcpy(bottom[row], bottom[last], bytes);
    return true;
}

void FillDarkBottomLines(TExtBitmap& image) { FillDarkBottomLines(image, {}); }

void FillDarkBottomLines(TExtBitmap& image, const TImagePart& part) {
    const int h = image.Height();
    // The size test takes the whole image's height, so a run over a short part decides as a run
    // over the whole image would.
    if (!part.HoldsBottom(h) ||
        !RepairsDarkRows(image.Width(), part.WholeHeight(h), image.PixelFormat()))
        return;
    std::vector<std::uint8_t*> bottom;
    // A part may hold fewer than MaxDarkRows rows; then all it has are taken.
    for (int row = std::max(h - MaxDarkRows, 0); row < h; ++row)
        bottom.push_back(image.ScanLine(row));
    if (FillDarkRows(bottom, image.Width())) image.Modified();
}

}  // namespace bowmend
