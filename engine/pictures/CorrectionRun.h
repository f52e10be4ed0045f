#pragma once
// The correction run: the source cut into scan bands, each band corrected through the
// bow-tie table and laid into the result, then the dark bottom rows repaired and, on
// request, the rows stretched along the scan.

#include <functional>
#include <optional>

#include "engine/core/Progress.h"
#include "engine/core/Resolution.h"
#include "raster/image/ExtBitmap.h"

namespace bowmend {

// A preview corrects the middle band and this many bands on either side of it.
constexpr int PreviewBandRadius = 4;

struct TCorrectionSettings {
    std::optional<TResolution> Resolution = TResolution::Class250m;  // none: copied
    int Phase = DefaultPhase;  // rows the bands are shifted up
    bool CorrectGeometry = false;
    bool Full = true;  // false: a preview of the middle bands
    // Each sample copied from the nearer of its two sources instead of blended, for
    // categorical data: no value comes out that did not go in.
    bool Nearest = false;
};

struct TCorrectionHooks {
    TProgress Progress;
    // Called with true when the busy part of a run begins and with false when it ends,
    // also when it ends with an error.
    std::function<void(bool)> Busy;
    bool IdlePriority = true;
    int Threads = 0;  // 0: one per core
};

// The hooks of a run nobody watches in a window: normal priority, that many threads.
inline TCorrectionHooks BatchHooks(int threads = 0) {
    TCorrectionHooks hooks;
    hooks.IdlePriority = false;
    hooks.Threads = threads;
    return hooks;
}

// dest is the 24-bit result, as high as the source; its brush colour fills what no
// band covers. Images with four bytes a pixel are corrected as the colours they show.
void RemoveBowTie(const TExtBitmap& source, TExtBitmap& dest, const TCorrectionSettings& settings,
                  const TCorrectionHooks& hooks);
// The same run band by band through strips and the image library: the reference the
// direct way is measured against, and the way for images the direct way does not take.
void RemoveBowTieThroughStrips(const TExtBitmap& source, TExtBitmap& dest,
                               const TCorrectionSettings& settings, const TCorrectionHooks& hooks);

// The arithmetic of the band walk.
int BandCount(int sourceHeight, int scanHeight);
bool BandAdmitted(int v, int scanHeight, int sourceHeight);
bool InPreviewWindow(int k, int bandCount);

}  // namespace bowmend
