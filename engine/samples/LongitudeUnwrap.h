#pragma once
// Longitudes made continuous for a linear blend and wrapped back after it. A blend
// takes two neighbouring samples, down a column in the band step and along a row in
// the Geometry step: unwrapping each sample around the valid one before it in that
// direction keeps every such pair within 180 degrees, whatever the swath crosses
// (the antimeridian, or a pole, around which no single unwrapping of the whole image
// would hold).

#include "raster/image/SampleImage.h"

namespace bowmend {

// The special values the unwrapped image is corrected with: the fill value alone, since
// unwrapped longitudes leave any valid range. Samples outside the range become NaN.
TSpecialValues UnwrappedSpecial(const TSpecialValues& special);
void MarkOutsideRange(TSampleImage& longitude, const TSpecialValues& special);

// Each valid sample within 180 degrees of the valid sample above it (down the
// columns) or left of it (along the rows); special samples stay as they are.
void UnwrapColumns(TSampleImage& longitude, const TSpecialValues& special);
void UnwrapRows(TSampleImage& longitude, const TSpecialValues& special);

// Valid samples back to [-180, 180); NaN to the fill value where there is one.
void WrapLongitudes(TSampleImage& longitude, const TSpecialValues& special);

}  // namespace bowmend
