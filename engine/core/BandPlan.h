#pragma once
// Where each row of a scan band takes its samples from, worked out once per run from
// the bow-tie model: runs of columns that share their two source rows, one weight per
// column, and the columns whose weight is finer than the 2^-23 steps the vector
// kernels take.

#include <memory>
#include <vector>

namespace bowmend {

class TBandPlan {
public:
    struct TRun {
        int First, Last;  // columns First .. Last - 1
        int SourceRow;    // row yt of the band; yt + 1 lies below it, at most row s
    };
    struct TInexact {
        int Column, SourceRow;
    };

    // nearest: every position moved to the nearer of its two rows, so each weight is 0.
    TBandPlan(int width, int scanHeight, bool nearest, int threads);

    int ScanHeight() const { return static_cast<int>(FRows.size()); }
    const std::vector<TRun>& Runs(int i) const { return FRows[i].Runs; }
    const std::vector<TInexact>& Inexact(int i) const { return FRows[i].Inexact; }
    const float* Weights(int i) const {
        return FWeights.get() + static_cast<std::size_t>(i) * FWidth;
    }

private:
    struct TBandRow {
        std::vector<TRun> Runs;
        std::vector<TInexact> Inexact;
    };

    int FWidth;
    std::vector<TBandRow> FRows;
    // Left unset until the rows are planned, so the threads that plan them touch it first.
    std::unique_ptr<float[]> FWeights;
};

}  // namespace bowmend
