#pragma once
// How a result was made, as a science result notes it in its metadata.

#include <vector>

#include "engine/core/CorrectionSettings.h"
#include "raster/image/SampleImage.h"

namespace bowmend {

// Each name is noted as "BOWMEND_" + Key (BOWMEND_CLASS=250m, PHASE, GEOMETRY, NEAREST,
// VERSION).
std::vector<TMetadataItem> ProcessingNote(const TCorrectionSettings& settings);

}  // namespace bowmend
