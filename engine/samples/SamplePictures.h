#pragma once
// 8-bit samples without special values through the picture path, so they come out as
// a BMP of the same pixels would.

#include "engine/core/CorrectionSettings.h"
#include "raster/image/SampleImage.h"

namespace bowmend {

// result is already allocated with the corrected size.
void CorrectAsPictures(const TSampleImage& source, TSampleImage& result,
                       const TCorrectionSettings& settings, const TCorrectionHooks& hooks);

}  // namespace bowmend
