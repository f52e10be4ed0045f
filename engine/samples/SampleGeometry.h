#pragma once
// The Geometry step for science samples: every row of every band resampled to the
// column table's width, truncating like the byte step, special values never blended.

#include <vector>

#include "engine/core/Progress.h"
#include "raster/image/SampleImage.h"

namespace bowmend {

// dest has positions.size() columns and the source's height, type and bands. nearest:
// each sample copied from the nearer of its two source samples, the left at half way.
void ResampleSampleColumns(const TSampleImage& source, TSampleImage& dest,
                           const std::vector<float>& positions, bool nearest,
                           const TProgress& progress, int threads);

}  // namespace bowmend
