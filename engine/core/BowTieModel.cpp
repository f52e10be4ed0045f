// Extended precision throughout, rounded to 32-bit floats exactly at the named steps;
// the build turns off contraction so no fused multiply-add changes a bit.

#include "BowTieModel.h"

#include <algorithm>

namespace bowmend {

namespace {

// Half a column off for even widths: 5416 columns have their centre at 2707.5.
float SwathCentre(std::int32_t width) {
    return static_cast<float>(static_cast<long double>(width - 1) * 0.5L);
}

float BandMiddle(std::int32_t scanHeight) {
    return static_cast<float>(static_cast<long double>(scanHeight - 1) * 0.5L);
}

// Gives 0 at the centre and 0.51 at columns 0 and width - 1, where dx is as large as cx. A width
// of 1 makes cx zero and this 0 / 0.
float EdgeShare(float cx, std::int32_t c) {
    const long double dx = static_cast<long double>(c) - cx;
    const long double cx2 = static_cast<long double>(cx) * cx;
    return static_cast<float>(BowTieEdgeFactor * (dx * dx) / cx2);
}

}  // namespace

float BowTieRow(std::int32_t width, std::int32_t scanHeight, std::int32_t i, std::int32_t c) {
    const float q = EdgeShare(SwathCentre(width), c);
    const float d = static_cast<float>((static_cast<long double>(i) - BandMiddle(scanHeight)) * q);
    return static_cast<float>(static_cast<long double>(i) - d);
}

TBowTieRows::TBowTieRows(std::int32_t width, std::int32_t scanHeight)
    : FScanHeight(scanHeight), FCy(BandMiddle(scanHeight)) {
    const float cx = SwathCentre(width);
    // A negative width would otherwise become a huge unsigned size.
    FShare.resize(static_cast<std::size_t>(std::max(width, 0)));
    for (std::int32_t c = 0; c < width; ++c) FShare[c] = EdgeShare(cx, c);
}

void FillBowTieTable(TRemapArray& table, bool nearest) {
    // The table is one band high, so its height serves as the scan height.
    const TBowTieRows rows(table.FWidth, table.FHeight);
    for (std::int32_t i = 0; i < table.FHeight; ++i)
        for (std::int32_t c = 0; c < table.FWidth; ++c) {
            const float y = rows(i, c);
            SetRemapEntry(table, c, i, static_cast<float>(c), nearest ? NearerRow(y) : y);
        }
}

}  // namespace bowmend
