#include "CorrectionRun.h"

#include <cstdlib>
#include <memory>

#include "BandRemap.h"
#include "DarkLines.h"
#include "Geometry.h"
#include "RemapArray.h"
#include "StripRemap.h"
#include "engine/core/BowTieModel.h"
#include "engine/core/Parallel.h"
#include "engine/core/Resolution.h"
#include "engine/core/RunScope.h"
#include "platform/Busy.h"

namespace bowmend {

namespace {

struct TBandWalk {
    const TExtBitmap& Source;
    TExtBitmap& Dest;
    const TCorrectionSettings& Settings;
    int S;          // scan height
    int BandCount;  // the walk makes BandCount + 1 passes
};

bool Corrected(const TBandWalk& walk, int k) {
    return walk.Settings.Full || InPreviewWindow(k, walk.BandCount);
}

int BandStart(const TBandWalk& walk, int k) { return k * walk.S - walk.Settings.Phase; }

void WalkThroughStrips(const TBandWalk& walk, const TRemapArray& table, TProgressReport& report) {
    TExtBitmap stripIn;
    stripIn.SetPixelFormat(walk.Source.PixelFormat());
    stripIn.SetSize(walk.Source.Width(), walk.S);
    TExtBitmap stripOut;
    stripOut.Assign(stripIn);
    for (int k = 0; k <= walk.BandCount; ++k) {
        report.Position(k);
        PumpMessagesOnTick();
        const int v = BandStart(walk, k);
        if (!BandAdmitted(v, walk.S, walk.Source.Height())) continue;
        stripIn.Draw(0, -v, walk.Source);
        if (Corrected(walk, k))
            // Whole rows in the table: taken as they are, also on the pixel-by-pixel path.
            RemapStrip(table, stripIn, stripOut, walk.Settings.Nearest ? 0 : 1, false);
        else
            stripOut.FillRect({0, 0, stripOut.Width(), stripOut.Height()});
        walk.Dest.Draw(0, v, stripOut);
    }
}

void WalkDirect(const TBandWalk& walk, TProgressReport& report, int threads) {
    const TBandRemapper remapper(walk.S, walk.Source, threads, walk.Settings.Nearest);
    const auto sortBand = [&](int k, std::vector<int>& corrected) {
        const int v = BandStart(walk, k);
        if (!BandAdmitted(v, walk.S, walk.Source.Height())) return;
        if (Corrected(walk, k))
            corrected.push_back(v);
        else
            remapper.WhiteBand(v, walk.Dest);
    };
    WalkBandBatches(walk.BandCount, report, threads, sortBand, [&](const std::vector<int>& bands) {
        remapper.RemapBands(bands, walk.Source, walk.Dest);
    });
}

// The direct walk writes every row a band covers, so only the others need the fill.
void FillUncoveredRows(const TBandWalk& walk) {
    std::vector<bool> covered(walk.Dest.Height(), false);
    for (int k = 0; k <= walk.BandCount; ++k) {
        const int v = BandStart(walk, k);
        if (!BandAdmitted(v, walk.S, walk.Source.Height())) continue;
        for (int r = std::max(v, 0); r < std::min(v + walk.S, walk.Dest.Height()); ++r)
            covered[r] = true;
    }
    for (int r = 0; r < walk.Dest.Height(); ++r)
        if (!covered[r]) walk.Dest.FillRect({0, r, walk.Dest.Width(), r + 1});
}

}  // namespace

int BandCount(int sourceHeight, int scanHeight) {
    return (sourceHeight + scanHeight - 1) / scanHeight + 1;
}

bool BandAdmitted(int v, int scanHeight, int sourceHeight) {
    return v >= (-scanHeight) / 2 && v + scanHeight < sourceHeight;
}

bool InPreviewWindow(int k, int bandCount) {
    return std::abs(k - bandCount / 2) <= PreviewBandRadius;
}

namespace {

enum class TBandWay { Direct, Strips };

void Run(const TExtBitmap& source, TExtBitmap& dest, const TCorrectionSettings& settings,
         const TCorrectionHooks& hooks, TBandWay way) {
    // Pixels of four bytes are only shown; they are corrected as the colours shown.
    if (source.PixelFormat() == TPixelFormat::pf32bit) {
        TExtBitmap colours;
        colours.Assign(source);
        colours.SetPixelFormat(TPixelFormat::pf24bit);
        return Run(colours, dest, settings, hooks, way);
    }
    dest.SetWidth(source.Width());
    const auto s = ScanHeight(settings.Resolution);
    // One column has no centre to measure from: copied like a class without bands.
    if (!s || source.Width() < 2) {
        dest.Draw(0, 0, source);
        dest.Modified();
        return;
    }
    const TBandWalk walk{source, dest, settings, *s, BandCount(source.Height(), *s)};
    TProgressReport report(hooks.Progress);
    {
        TBusyScope busy(hooks);
        report(0, walk.BandCount);
        // The direct way needs no table: it works the model out itself.
        if (way == TBandWay::Direct && TBandRemapper::Handles(source, dest)) {
            FillUncoveredRows(walk);
            WalkDirect(walk, report, hooks.Threads);
        } else {
            TRemapArray table(source.Width(), *s);
            FillBowTieTable(table, settings.Nearest);
            dest.FillRect({0, 0, dest.Width(), dest.Height()});
            WalkThroughStrips(walk, table, report);
        }
        FillDarkBottomLines(dest);
        if (settings.CorrectGeometry)
            CorrectGeometry(
                dest, settings.Resolution,
                [&report](int position, int maximum) { report(position, maximum); }, hooks.Threads,
                settings.Nearest);
        dest.Modified();
        report.Position(0);
    }
}

}  // namespace

void RemoveBowTie(const TExtBitmap& source, TExtBitmap& dest, const TCorrectionSettings& settings,
                  const TCorrectionHooks& hooks) {
    Run(source, dest, settings, hooks, TBandWay::Direct);
}

void RemoveBowTieThroughStrips(const TExtBitmap& source, TExtBitmap& dest,
                               const TCorrectionSettings& settings, const TCorrectionHooks& hooks) {
    Run(source, dest, settings, hooks, TBandWay::Strips);
}

}  // namespace bowmend
