#pragma once
// The correction of science samples: 8-, 16- and 32-bit integers and 32- and 64-bit
// floats in 1 to 64 bands, each band corrected on its own with the same table, the same
// band walk and the same hooks as pictures. The result keeps the sample type and the
// band count.
//
// - 8-bit unsigned samples without special values go through the picture path and
//   come out exactly as a BMP would: three bands as one colour picture, any other
//   count band by band as grey pictures (uncovered rows black, then the dark-row
//   repair; a preview's outer bands white).
// - Everything else: the band step rounds p0 + w (p1 - p0) with halves to even, the
//   Geometry step truncates it, both exact and held to the type's range; floats take
//   the blend in double, kept in their own type. Every band wholly inside the image is
//   treated, the last one too, where pictures need the row below it inside. Special
//   values (fill, outside the valid range, NaN) are never blended: the nearer sample is
//   taken, the first at exactly half way, and the first where both are special. Rows no
//   band covers take the band's fill value, else a copy of the nearest covered row (the
//   source rows when no band fits); a preview's outer bands show their source rows
//   unchanged; rows above the image read as its top row; there is no dark-row repair.
// - Nearest: every sample copied from the nearer of its two sources, never blended.
// - Progress: the bands, then the rows of the Geometry step, as for a picture; 8-bit
//   images of other than three bands report each band's picture in turn.

#include "engine/core/CorrectionSettings.h"
#include "raster/image/SampleImage.h"

namespace bowmend {

// Whether an image goes the picture way: 8-bit unsigned samples, no band with a fill
// value or a valid range.
bool CorrectedAsPictures(const TSampleHeader& header);

// result is allocated here: the source's size, or with Geometry the widened width.
// Raises EInvalidGraphic before allocating when a result would pass the 2 GiB cap.
// Band information and metadata are carried over; the georeference only when the
// result keeps the source's width.
void RemoveBowTie(const TSampleImage& source, TSampleImage& result,
                  const TCorrectionSettings& settings, const TCorrectionHooks& hooks);

}  // namespace bowmend
