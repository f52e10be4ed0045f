#pragma once
// The bow-tie model: how far each row of a scan band is pulled towards the band's
// middle, growing with the square of the distance from the swath centre.

#include <cstdint>

#include "RemapArray.h"

namespace bowmend {

// At the swath edges the middle 49 % of a band is stretched over the whole band.
constexpr long double BowTieEdgeFactor = 0.51L;

// The source row of band row i at column c for a band s rows high in an image W wide.
float BowTieRow(std::int32_t width, std::int32_t scanHeight, std::int32_t i, std::int32_t c);

// Fills a W x s table: identity columns, rows from BowTieRow. Needs W >= 2.
void FillBowTieTable(TRemapArray& table);

}  // namespace bowmend
