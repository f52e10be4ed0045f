#pragma once
// The bow-tie model: how far each row of a scan band is pulled towards the band's
// middle, growing with the square of the distance from the swath centre.

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/pictures/RemapArray.h"

namespace bowmend {

// At the swath edges the middle 49 % of a band is stretched over the whole band.
constexpr long double BowTieEdgeFactor = 0.51L;

// The source row of band row i at column c for a band s rows high in an image W wide.
float BowTieRow(std::int32_t width, std::int32_t scanHeight, std::int32_t i, std::int32_t c);

// The same rows for a whole band, with each column's share worked out once.
class TBowTieRows {
public:
    TBowTieRows(std::int32_t width, std::int32_t scanHeight);

    std::int32_t Width() const { return static_cast<std::int32_t>(FShare.size()); }
    std::int32_t ScanHeight() const { return FScanHeight; }

    // Equal to BowTieRow(width, s, i, c) to the bit. The two steps are exact or rounded
    // once in double, and double carries more than twice a float's bits, so rounding
    // them to float gives what the extended steps give.
    float operator()(std::int32_t i, std::int32_t c) const {
        const float d = static_cast<float>((static_cast<double>(i) - FCy) * FShare[c]);
        return static_cast<float>(static_cast<double>(i) - d);
    }

private:
    std::int32_t FScanHeight;
    float FCy;                  // band middle row
    std::vector<float> FShare;  // how much of the distance to the middle each column takes
};

// The nearer of the two rows a position lies between, the upper one at exactly half
// way: with it every weight is 0 and each sample is copied, never blended.
inline float NearerRow(float y) {
    const float yt = std::trunc(y);
    return y - yt > 0.5f ? yt + 1 : yt;
}

// Fills a W x s table: identity columns, rows from BowTieRow, or from the nearer of
// its two rows. Needs W >= 2.
void FillBowTieTable(TRemapArray& table, bool nearest = false);

}  // namespace bowmend
