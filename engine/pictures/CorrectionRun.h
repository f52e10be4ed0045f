#pragma once
// The correction run: the source cut into scan bands, each band corrected through the
// bow-tie table and laid into the result, then the dark bottom rows repaired and, on
// request, the rows stretched along the scan.

#include "engine/core/CorrectionSettings.h"
#include "raster/image/ExtBitmap.h"

namespace bowmend {

// dest is the 24-bit result, as high as the source; its brush colour fills what no
// band covers. Images with four bytes a pixel are corrected as the colours they show.
void RemoveBowTie(const TExtBitmap& source, TExtBitmap& dest, const TCorrectionSettings& settings,
                  const TCorrectionHooks& hooks);
// The same run band by band through strips and the image library: the reference the
// direct way is measured against, and the way for images the direct way does not take.
void RemoveBowTieThroughStrips(const TExtBitmap& source, TExtBitmap& dest,
                               const TCorrectionSettings& settings, const TCorrectionHooks& hooks);

}  // namespace bowmend
