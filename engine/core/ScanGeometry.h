#pragma once
// The along-scan model: source columns are equally spaced in scan angle up to 55
// degrees, so near the swath edges one pixel spans more ground than at nadir.

#include <optional>
#include <vector>

#include "CorrectionSettings.h"
#include "Resolution.h"

namespace bowmend {

// Source position of every output column, for an image width wide; none for a class
// without a ground sampling.
std::vector<float> ColumnTable(std::optional<TResolution> resolution, int width);

// Columns of the result of a source this wide: widened where Geometry applies.
int ResultWidth(int sourceWidth, const TCorrectionSettings& settings);

}  // namespace bowmend
