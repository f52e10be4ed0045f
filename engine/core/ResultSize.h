#pragma once
// The memory cap of results: a picture's result is 24-bit, and so is every picture an
// 8-bit sample image is corrected through.

#include "CorrectionSettings.h"

namespace bowmend {

// Raises EInvalidGraphic, before anything is allocated, when the 24-bit result of a
// source this size, or its widened form under Geometry, would pass the cap.
void CheckResultSizes(const TCorrectionSettings& settings, int width, int height);

}  // namespace bowmend
