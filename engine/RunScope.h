#pragma once
// What every correction run does around its work: the busy hooks and idle priority
// for its length, and progress reported against the last maximum given.

#include "Busy.h"
#include "CorrectionRun.h"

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

}  // namespace bowmend
