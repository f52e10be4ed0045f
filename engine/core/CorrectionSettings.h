#pragma once
// What a correction run is asked to do, and how it reports while it works.

#include <functional>
#include <optional>

#include "ImagePart.h"
#include "Progress.h"
#include "Resolution.h"

namespace bowmend {

struct TCorrectionSettings {
    std::optional<TResolution> Resolution = TResolution::Class250m;  // none: copied
    int Phase = DefaultPhase;  // rows the bands are shifted up
    bool CorrectGeometry = false;
    bool Full = true;  // false: a preview of the middle bands
    // Each sample copied from the nearer of its two sources instead of blended, for
    // categorical data: no value comes out that did not go in.
    bool Nearest = false;
    TImagePart Part;  // the whole image, unless the run has some of its rows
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

}  // namespace bowmend
