#include "SampleWalk.h"

#include <algorithm>
#include <cstring>

#include "SampleBandRow.h"
#include "SampleBlend.h"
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
    TPlane(const TSampleImage& source, int band)
        : Band(band),
          Special(SpecialOf(source, band)),
          Rows(reinterpret_cast<const T*>(source.Plane(band))),
          Width(source.Width()),
          Height(source.Height()) {}

    // Rows above the image read as its top row; the row below the last band, which it
    // reads with weight 0, as its bottom row.
    const T* operator()(int row) const {
        return Rows + std::size_t(std::clamp(row, 0, Height - 1)) * std::size_t(Width);
    }

    int Band;
    TSpecialTest<T> Special;
    const T* Rows;
    int Width, Height;
};

// A band outside a preview's window shows its source rows unchanged.
void CopyBand(const TWalk& walk, int v) {
    const int first = std::max(v, 0), last = std::min(v + walk.S, walk.Source.Height());
    for (int b = 0; b < walk.Source.Bands(); ++b)
        for (int r = first; r < last; ++r)
            std::memcpy(walk.Dest.Row(b, r), walk.Source.Row(b, r), walk.Source.RowBytes());
}

template <class T>
void RemapBands(const TWalk& walk, const TBandPlan& plan, const std::vector<TPlane<T>>& planes,
                const std::vector<int>& starts) {
    // Band after band, plane after plane: the source and result rows of one band stay in
    // the processor's cache while its rows are made.
    const int h = walk.Dest.Height();
    for (int v : starts)
        for (const TPlane<T>& plane : planes)
            for (int i = std::max(0, -v); i < walk.S && v + i < h; ++i) {
                RemapSampleRow(plan, i, v, plane, plane.Special,
                               walk.Dest.RowAs<T>(plane.Band, v + i));
            }
}

template <class T>
void Walk(const TWalk& walk, TProgressReport& report, int threads) {
    const TBandPlan plan(walk.Source.Width(), walk.S, walk.Settings.Nearest, threads);
    std::vector<TPlane<T>> planes;
    for (int b = 0; b < walk.Source.Bands(); ++b) planes.emplace_back(walk.Source, b);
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
                               TLastBand::RowsInside, settings.Part),
                     scanHeight};
    report(0, walk.Bands.BandCount());
    WithSampleType(source.Type(), [&](auto type) {
        using T = typename decltype(type)::type;
        Walk<T>(walk, report, threads);
        FillUncoveredRows<T>(walk);
    });
}

}  // namespace bowmend
