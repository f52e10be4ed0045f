#pragma once
// One row of a scan band of samples, wherever the source rows are kept: the blend of
// the kernel over each run of columns that shares its two source rows, special values
// never blended, and the columns whose weight the kernel does not hold exactly. The
// whole-image walk and the row stream both make their rows here.

#include "SampleBlend.h"
#include "SampleKernel.h"
#include "SpecialTest.h"
#include "engine/core/BandPlan.h"

namespace bowmend {

template <class T, class Rows>
void RemapSampleRow(const TBandPlan& plan, int i, int v, const Rows& rows,
                    const TSpecialTest<T>& special, T* out) {
    const float* w = plan.Weights(i);
    for (const TBandPlan::TRun& run : plan.Runs(i)) {
        const int from = run.First, to = run.Last;
        const T* p0 = rows(v + run.SourceRow);
        const T* p1 = rows(v + run.SourceRow + 1);
        BlendSamples(p0 + from, p1 + from, w + from, out + from, to - from);
        if (!special.Any()) continue;
        for (int c = from; c < to; ++c) {
            const bool s0 = special.NeverBlended(p0[c]), s1 = special.NeverBlended(p1[c]);
            if (s0 || s1) out[c] = SpecialPair(p0[c], p1[c], s0, s1, w[c]);
        }
    }
    for (const TBandPlan::TInexact& e : plan.Inexact(i)) {
        const T p0 = rows(v + e.SourceRow)[e.Column], p1 = rows(v + e.SourceRow + 1)[e.Column];
        const float weight = w[e.Column];
        if (special.Any()) {
            const bool s0 = special.NeverBlended(p0), s1 = special.NeverBlended(p1);
            if (s0 || s1) {
                out[e.Column] = SpecialPair(p0, p1, s0, s1, weight);
                continue;
            }
        }
        out[e.Column] = BandBlend(p0, p1, weight);
    }
}

}  // namespace bowmend
