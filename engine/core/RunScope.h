#pragma once
// What every correction run does around its work: the busy hooks and idle priority
// for its length, and progress reported against the last maximum given.

#include <algorithm>
#include <vector>

#include "CorrectionSettings.h"
#include "Parallel.h"
#include "platform/Busy.h"

namespace bowmend {

// Bands handed to the threads at a time; progress is reported band by band before each.
constexpr int BandsPerBatch = 16;

class TBusyScope {
public:
    explicit TBusyScope(const TCorrectionHooks& hooks)
        : FHooks(hooks), FPriority(hooks.IdlePriority) {
        if (FHooks.Busy) FHooks.Busy(true);
    }
    ~TBusyScope() {
        if (FHooks.Busy) FHooks.Busy(false);
    }
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;

private:
    const TCorrectionHooks& FHooks;
    TIdlePriorityScope FPriority;
};

// Remembers the maximum so that a later position can be reported against it.
class TProgressReport {
public:
    explicit TProgressReport(const TProgress& progress) : FProgress(progress) {}
    void operator()(int position, int maximum) {
        FMaximum = maximum;
        if (FProgress) FProgress(position, maximum);
    }
    void Position(int position) { (*this)(position, FMaximum); }

private:
    const TProgress& FProgress;
    int FMaximum = 0;
};

// Bands 0 .. bandCount in batches over the threads. sortBand(k, corrected) handles
// band k or adds its start to corrected; remap(corrected) then corrects those of one
// thread's share together.
template <class SortBand, class Remap>
void WalkBandBatches(int bandCount, TProgressReport& report, int threads, const SortBand& sortBand,
                     const Remap& remap) {
    for (int first = 0; first <= bandCount; first += BandsPerBatch) {
        const int last = std::min(bandCount + 1, first + BandsPerBatch);
        for (int k = first; k < last; ++k) {
            report.Position(k);
            PumpMessagesOnTick();
        }
        ParallelFor(first, last, threads, [&](int lo, int hi) {
            std::vector<int> corrected;
            for (int k = lo; k < hi; ++k) sortBand(k, corrected);
            remap(corrected);
        });
    }
}

}  // namespace bowmend
