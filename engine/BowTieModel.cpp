// Extended precision throughout, rounded to 32-bit floats exactly at the named steps;
// the build turns off contraction so no fused multiply-add changes a bit.

#include "BowTieModel.h"

#include <algorithm>
#include <vector>

namespace bowmend {

namespace {

struct TBandGeometry {
    float Cx;  // swath centre column
    float Cy;  // band middle row
};

TBandGeometry Geometry(std::int32_t width, std::int32_t scanHeight) {
    return {static_cast<float>(static_cast<long double>(width - 1) * 0.5L),
            static_cast<float>(static_cast<long double>(scanHeight - 1) * 0.5L)};
}

float EdgeShare(float cx, std::int32_t c) {
    const long double dx = static_cast<long double>(c) - cx;
    const long double cx2 = static_cast<long double>(cx) * cx;
    return static_cast<float>(BowTieEdgeFactor * (dx * dx) / cx2);
}

float RowFor(float cy, float q, std::int32_t i) {
    const float d = static_cast<float>((static_cast<long double>(i) - cy) * q);
    return static_cast<float>(static_cast<long double>(i) - d);
}

}  // namespace

float BowTieRow(std::int32_t width, std::int32_t scanHeight, std::int32_t i, std::int32_t c) {
    const TBandGeometry g = Geometry(width, scanHeight);
    return RowFor(g.Cy, EdgeShare(g.Cx, c), i);
}

void FillBowTieTable(TRemapArray& table) {
    const TBandGeometry g = Geometry(table.FWidth, table.FHeight);
    // q depends on the column alone: the same float for every band row.
    std::vector<float> q(static_cast<std::size_t>(std::max(table.FWidth, 0)));
    for (std::int32_t c = 0; c < table.FWidth; ++c) q[c] = EdgeShare(g.Cx, c);
    for (std::int32_t i = 0; i < table.FHeight; ++i)
        for (std::int32_t c = 0; c < table.FWidth; ++c)
            SetRemapEntry(table, c, i, static_cast<float>(c), RowFor(g.Cy, q[c], i));
}

}  // namespace bowmend
