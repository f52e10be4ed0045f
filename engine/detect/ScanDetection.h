#pragma once
// Finds the scan pattern of a swath image in its pixels: the resolution class (by its
// scan height) and the phase, with how sure the finding is.
//
// Usage:
//   const TScanPattern found = DetectScanPattern(image);
//   if (found.Class) {
//       resolution = *found.Class;     // 250m .. 2km
//       phase = found.Phase;           // 0 .. scan height - 1
//   }                                  // else: nothing found, say so
//   const TPhaseFinding p = DetectPhase(image, TResolution::Class500m);  // a known class
//   if (phase.Phase) settings.Phase = *phase.Phase;
//
// Phase p means the scans begin at rows r with (r + p) % s == 0, as the correction lays
// its bands. Confidence runs from 0 to 1; "none" comes with a low one. Both calls read
// 8, 24 and 32-bit images (of 32 bits the colour bytes only), never change them and
// never throw for an image of any size.

#include <optional>

#include "ScanRows.h"
#include "engine/core/Resolution.h"
#include "raster/image/ExtBitmap.h"

namespace bowmend {

struct TScanPattern {
    std::optional<TResolution> Class;  // none: no scan pattern found
    int Phase = 0;                     // 0 when none
    double Confidence = 0;
};

struct TPhaseFinding {
    std::optional<int> Phase;
    double Confidence = 0;
};

TScanPattern DetectScanPattern(const TExtBitmap& image);
TScanPattern DetectScanPattern(const TScanRows& rows);

// For a class the user knows; throws Exception for a class without scans ("4km").
TPhaseFinding DetectPhase(const TExtBitmap& image, TResolution known);
TPhaseFinding DetectPhase(const TScanRows& rows, TResolution known);

}  // namespace bowmend
