#pragma once
// The band walk for samples that do not go the picture way: every band of every plane
// corrected with the same table, special values never blended, and the rows no band
// covers given the fill value or the nearest covered row. Every band whose rows lie
// inside the image is treated, the last one too (TLastBand::RowsInside): the row below
// it, which it reads with weight 0, is its own bottom row.

#include "engine/core/CorrectionSettings.h"
#include "engine/core/RunScope.h"
#include "raster/image/SampleImage.h"

namespace bowmend {

// dest has the source's size, type and bands. Reports the band positions on report.
void WalkSampleBands(const TSampleImage& source, TSampleImage& dest,
                     const TCorrectionSettings& settings, int scanHeight, TProgressReport& report,
                     int threads);

}  // namespace bowmend
