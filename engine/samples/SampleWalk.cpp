#include "SampleWalk.h"

#include <algorithm>
#include <cstring>

#include "SampleBlend.h"
#include "SampleKernel.h"
#include "SampleTypes.h"
#include "SpecialTest.h"
#include "engine/core/BandPlan.h"
#include "engine/core/BandWalk.h"
#include "engine/core/Parallel.h"
#include "platform/Busy.h"

namespace bowmend {

namespace {

struct TWalk {
    const TSampleImage& Source;
    TSampleImage& Dest;
    const TCorrectionSettings& Settings;
    TBandWalk Bands;
    int S;
};

template <class T>
struct TPlane {
    const TSampleImage& Source;
    int Band;
    TSpecialTest<T> Special;

    // Rows above the image read as its top row.
    const T* Row(int row) const { return Source.RowAs<T>(Band, std::max(row, 0)); }

    T Pair(T p0, T p1, float w) const {
        if (Special.Any()) {
            const bool s0 = Special.NeverBlended(p0), s1 = Special.NeverBlended(p1);
            if (s0 || s1) return SpecialPair(p0, p1, s0, s1, w);
        }
        return BandBlend(p0, p1, w);
    }
};

// Band row i of the band that begins at source row v.
template <class T>
void RemapRow(const TBandPlan& plan, int i, int v, const TPlane<T>& plane, T* out) {
    const float* w = plan.Weights(i);
    for (const TBandPlan::TRun& run : plan.Runs(i)) {
        const T* p0 = plane.Row(v + run.SourceRow);
        const T* p1 = plane.Row(v + run.SourceRow + 1);
        BlendSamples(p0 + run.First, p1 + run.First, w + run.First, out + run.First,
                     run.Last - run.First);
        if (!plane.Special.Any()) continue;
        for (int c = run.First; c < run.Last; ++c) {
            const bool s0 = plane.Special.NeverBlended(p0[c]),
                       s1 = plane.Special.NeverBlended(p1[c]);
            if (s0 || s1) out[c] = SpecialPair(p0[c], p1[c], s0, s1, w[c]);
        }
    }
    for (const TBandPlan::TInexact& e : plan.Inexact(i)) {
        const T* p0 = plane.Row(v + e.SourceRow);
        const T* p1 = plane.Row(v + e.SourceRow + 1);
        out[e.Column] = plane.Pair(p0[e.Column], p1[e.Column], w[e.Column]);
    }
}

// A band outside a preview's window shows its source rows unchanged.
void CopyBand(const TWalk& walk, int v) {
    const int first = std::max(v, 0), last = std::min(v + walk.S, walk.Source.Height());
    for (int b = 0; b < walk.Source.Bands(); ++b)
        for (int r = first; r < last; ++r)
            std::memcpy(walk.Dest.Row(b, r), walk.Source.Row(b, r), walk.Source.RowBytes());
}

// Row by row across the bands, so each row's weights are read from cache for all of them.
template <class T>
void RemapBands(const TWalk& walk, const TBandPlan& plan, const std::vector<TPlane<T>>& planes,
                const std::vector<int>& starts) {
    for (int i = 0; i < walk.S; ++i)
        for (int v : starts) {
            const int r = v + i;
            if (r < 0 || r >= walk.Dest.Height()) continue;
            for (const TPlane<T>& plane : planes)
                RemapRow(plan, i, v, plane, walk.Dest.RowAs<T>(plane.Band, r));
        }
}

template <class T>
void Walk(const TWalk& walk, TProgressReport& report, int threads) {
    const TBandPlan plan(walk.Source.Width(), walk.S, walk.Settings.Nearest, threads);
    std::vector<TPlane<T>> planes;
    for (int b = 0; b < walk.Source.Bands(); ++b)
        planes.push_back({walk.Source, b, TSpecialTest<T>(SpecialOf(walk.Source, b))});
    const auto sortBand = [&](int k, std::vector<int>& corrected) {
        if (!walk.Bands.Admitted(k)) return;
        if (walk.Bands.Corrected(k))
            corrected.push_back(walk.Bands.Start(k));
        else
            CopyBand(walk, walk.Bands.Start(k));
    };
    WalkBandBatches(walk.Bands.BandCount(), report, threads, sortBand,
                    [&](const std::vector<int>& bands) { RemapBands(walk, plan, planes, bands); });
}

// The fill value where the band has one, else the nearest covered row; with no row
// covered at all, the source rows. A part that lacks the nearest covered row gives
// rows that are not the whole image's, which its caller leaves out.
template <class T>
void FillUncoveredRows(const TWalk& walk) {
    const int top = walk.Bands.CoveredTop(), bottom = walk.Bands.CoveredBottom();
    const int w = walk.Source.Width(), h = walk.Source.Height();
    for (int b = 0; b < walk.Source.Bands(); ++b) {
        const auto& fill = SpecialOf(walk.Source, b).Fill;
        for (int r = 0; r < h; ++r) {
            if (r >= top && r < bottom) continue;
            T* out = walk.Dest.RowAs<T>(b, r);
            const int nearest = std::clamp(r < top ? top : bottom - 1, 0, h - 1);
            if (fill)
                std::fill_n(out, w, SampleOf<T>(*fill));
            else if (top < bottom)
                std::memmove(out, walk.Dest.Row(b, nearest), walk.Dest.RowBytes());
            else
                std::memcpy(out, walk.Source.Row(b, r), walk.Dest.RowBytes());
        }
    }
}

}  // namespace

void WalkSampleBands(const TSampleImage& source, TSampleImage& dest,
                     const TCorrectionSettings& settings, int scanHeight, TProgressReport& report,
                     int threads) {
    const TWalk walk{source, dest, settings,
                     TBandWalk(source.Height(), scanHeight, settings.Phase, settings.Full,
                               TLastBand::RowBelowInside, settings.Part),
                     scanHeight};
    report(0, walk.Bands.BandCount());
    WithSampleType(source.Type(), [&](auto type) {
        using T = typename decltype(type)::type;
        Walk<T>(walk, report, threads);
        FillUncoveredRows<T>(walk);
    });
}

}  // namespace bowmend
