#pragma once
// The correction run: the source cut into scan bands, each band corrected through the
// bow-tie table and laid into the result, then the dark bottom rows repaired and, on
// request, the rows stretched along the scan.

#include <functional>

#include "ExtBitmap.h"
#include "Progress.h"

namespace bowmend {

// A preview corrects the middle band and this many bands on either side of it.
constexpr int PreviewBandRadius = 4;

struct TCorrectionSettings {
    int ResolutionIndex = 0;  // 0 "250m" .. 4 "4km"; -1 for none
    int Phase = 3;            // rows the bands are shifted up
    bool CorrectGeometry = false;
    bool Full = true;  // false: a preview of the middle bands
};

struct TCorrectionHooks {
    TProgress Progress;
    // Called with true when the busy part of a run begins and with false when it ends,
    // also when it ends with an error.
    std::function<void(bool)> Busy;
    bool IdlePriority = true;
    int Threads = 0;  // 0: one per core
    // Band by band through strips and the library, as slowly as the original; for tests.
    bool ThroughStrips = false;
};

// dest is the 24-bit result, as high as the source; its brush colour fills what no
// band covers.
void RemoveBowTie(const TExtBitmap& source, TExtBitmap& dest, const TCorrectionSettings& settings,
                  const TCorrectionHooks& hooks);

// The arithmetic of the band walk.
int BandCount(int sourceHeight, int scanHeight);
bool BandAdmitted(int v, int scanHeight, int sourceHeight);
bool InPreviewWindow(int k, int bandCount);

}  // namespace bowmend
