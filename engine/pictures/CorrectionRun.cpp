/*
 * Runs the whole correction of an image, either directly between the source and result rows or
 * through strips and a remap table. Both public functions end in Run, which brings the source to a
 * format it can correct, copies images that have no bands, and otherwise walks the bands. The walk
 * is followed by the repair of dark bottom rows and then the optional geometry correction, in that
 * order. Progress of all these steps goes through one report.
 */
#include "CorrectionRun.h"

#include <memory>

#include "BandRemap.h"
#include "DarkLines.h"
#include "Geometry.h"
#include "RemapArray.h"
#include "StripRemap.h"
#include "engine/core/BandWalk.h"
#include "engine/core/BowTieModel.h"
#include "engine/core/Parallel.h"
#include "engine/core/Resolution.h"
#include "engine/core/RunScope.h"
#include "platform/Busy.h"

namespace bowmend {

namespace {

// Holds references to the images and settings, so it must not outlive the Run call that made it.
struct TPictureWalk {
    const TExtBitmap& Source;
    TExtBitmap& Dest;
    const TCorrectionSettings& Settings;
    TBandWalk Bands;
};

void WalkThroughStrips(const TPictureWalk& walk, const TRemapArray& table,
                       TProgressReport& report) {
    const int s = walk.Bands.ScanHeight();
    TExtBitmap stripIn;
    stripIn.SetPixelFormat(walk.Source.PixelFormat());
    stripIn.SetSize(walk.Source.Width(), s);
    TExtBitmap stripOut;
    stripOut.Assign(stripIn);
    // The count is included: BandCount is the last band's index, and also the maximum reported as
    // progress.
    for (int k = 0; k <= walk.Bands.BandCount(); ++k) {
        report.Position(k);
        PumpMessagesOnTick();
        if (!walk.Bands.Admitted(k)) continue;
        const int v = walk.Bands.Start(k);
        // The negative offset brings source row v to the strip's row 0; drawing at v below puts
        // the corrected strip back at the same rows.
        stripIn.Draw(0, -v, walk.Source);
        if (walk.Bands.Corrected(k))
            // Whole rows in the table: taken as they are, also on the pixel-by-pixel path.
            RemapStrip(table, stripIn, stripOut, walk.Settings.Nearest ? 0 : 1, false);
        else
            stripOut.FillRect({0, 0, stripOut.Width(), stripOut.Height()});
        walk.Dest.Draw(0, v, stripOut);
    }
}

void WalkDirect(const TPictureWalk& walk, TProgressReport& report, int threads) {
    const TBandRemapper remapper(walk.Bands.ScanHeight(), walk.Source, threads,
                                 walk.Settings.Nearest);
    // Bands outside the part to be corrected are whitened at once; only the starts of the others
    // are collected, for RemapBands to handle as a batch.
    const auto sortBand = [&](int k, std::vector<int>& corrected) {
        if (!walk.Bands.Admitted(k)) return;
        if (walk.Bands.Corrected(k))
            corrected.push_back(walk.Bands.Start(k));
        else
            remapper.WhiteBand(walk.Bands.Start(k), walk.Dest);
    };
    WalkBandBatches(
        walk.Bands.BandCount(), report, threads, sortBand,
        [&](const std::vector<int>& bands) { remapper.RemapBands(bands, walk.Source, walk.Dest); });
}

// The direct walk writes every row a band covers, so only the others need the fill.
void FillUncoveredRows(const TPictureWalk& walk) {
    TExtBitmap& dest = walk.Dest;
    dest.FillRect({0, 0, dest.Width(), walk.Bands.CoveredTop()});
    // If no band covers anything and the bottom lies above the top, the second fill starts at the
    // top, so the two fills meet and cover the whole image.
    dest.FillRect({0, std::max(walk.Bands.CoveredBottom(), walk.Bands.CoveredTop()), dest.Width(),
                   dest.Height()});
}

}  // namespace

namespace {

// Direct is only a preference: Run takes the strips when TBandRemapper does not handle the images.
enum class TBandWay { Direct, Strips };

void Run(const TExtBitmap& source, TExtBitmap& dest, const TCorrectionSettings& settings,
         const TCorrectionHooks& hooks, TBandWay way) {
    // Pixels of four bytes are only shown; they are corrected as the colours shown.
    if (source.PixelFormat() == TPixelFormat::pf32bit) {
        // Converts a copy, so the caller's source keeps its format. The copy is 24-bit, so the
        // nested call does not come here again.
        TExtBitmap colours;
        colours.Assign(source);
        colours.SetPixelFormat(TPixelFormat::pf24bit);
        return Run(colours, dest, settings, hooks, way);
    }
    // Has to precede the Handles test, which asks for equal widths. The height is left as the
    // caller set it.
    dest.SetWidth(source.Width());
    const auto s = ScanHeight(settings.Resolution);
    // One column has no centre to measure from: copied like a class without bands.
    if (!s || source.Width() < 2) {
        dest.Draw(0, 0, source);
        dest.Modified();
        return;
    }
    const TPictureWalk walk{source, dest, settings,
                            TBandWalk(source.Height(), *s, settings.Phase, settings.Full,
                                      TLastBand::RowBelowInside, settings.Part)};
    TProgressReport report(hooks.Progress);
    {
        TBusyScope busy(hooks);
        report(0, walk.Bands.BandCount());
        // The direct way needs no table: it works the model out itself.
        if (way == TBandWay::Direct && TBandRemapper::Handles(source, dest)) {
            FillUncoveredRows(walk);
            WalkDirect(walk, report, hooks.Threads);
        } else {
            TRemapArray table(source.Width(), *s);
            FillBowTieTable(table, settings.Nearest);
            // The strips are drawn over this fill, so it has to come before the walk; afterwards
            // it would wipe out the bands.
            dest.FillRect({0, 0, dest.Width(), dest.Height()});
            WalkThroughStrips(walk, table, report);
        }
        // Comes before the geometry correction, which can change the width that the repair's size
        // test looks at.
        FillDarkBottomLines(dest, settings.Part);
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
