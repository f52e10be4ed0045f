/*
 * Works out which source rows a range of result rows depends on, splits an image into ranges that
 * suit its scan bands, and corrects one such part. A caller plans with ResultRanges, asks
 * SourceRowsFor what to load for each range, and hands those rows to CorrectInputPart. That
 * function repeats the SourceRowsFor calculation to reject a part that holds too little, corrects
 * everything it was given, and cuts out the rows asked for. Row numbers count from the top of the
 * whole image, and ranges exclude their last row.
 */
#include "ImageParts.h"

#include <algorithm>
#include <cstring>

#include "SettingsChoice.h"
#include "engine/core/BandWalk.h"
#include "engine/pictures/DarkLines.h"
#include "platform/Exceptions.h"

namespace bowmend {

namespace {

// The smallest single range holding both, with any gap between them filled: 0 to 5 and 10 to 12
// give 0 to 12.
TRowRange Joined(TRowRange a, TRowRange b) {
    return {std::min(a.First, b.First), std::max(a.Last, b.Last)};
}

std::string RangeText(TRowRange span) {
    return std::to_string(span.First) + " to " + std::to_string(span.Last - 1);
}

// The result rows that those rows are made from: the covered rows that uncovered rows
// copy, and all rows near either end, where which bands are treated and the repair of
// the bottom rows depend on the image's own ends.
TRowRange ResultRowsNeeded(const TBandWalk& walk, int height, TRowRange rows) {
    TRowRange need = rows;
    const int top = walk.CoveredTop(), bottom = walk.CoveredBottom();
    // When no row is covered, top is not below bottom and there is no covered row to copy, so
    // nothing is added.
    if (top < bottom && rows.First < top) need = Joined(need, {top, top + 1});
    if (top < bottom && rows.Last > bottom) need = Joined(need, {bottom - 1, bottom});
    // Touching the zone near an end pulls in everything up to that end. On a short image both
    // tests can hold, and then the whole height is needed.
    const int ends = 2 * walk.ScanHeight() + MaxDarkRows;
    if (need.First < ends) need.First = 0;
    if (need.Last > height - ends) need.Last = height;
    return need;
}

void CutRows(const TSampleImage& whole, int first, int count, TSampleImage& result) {
    result.Allocate(whole.Width(), count, whole.Bands(), whole.Type());
    result.BandInfo = whole.BandInfo;
    result.Metadata = whole.Metadata;
    for (int b = 0; b < whole.Bands(); ++b)
        for (int y = 0; y < count; ++y)
            std::memcpy(result.Row(b, y), whole.Row(b, first + y), whole.RowBytes());
}

// Copying whole strides relies on the result having the same width and pixel format as the source,
// as the Allocate call requests.
void CutRows(const TExtBitmap& whole, int first, int count, TExtBitmap& result) {
    result.Allocate(whole.Width(), count, whole.PixelFormat());
    result.SetPalette(whole.Palette());
    for (int y = 0; y < count; ++y)
        std::memcpy(result.ScanLine(y), whole.ScanLine(first + y), whole.Stride());
}

void CheckPart(const TInputImage& source, const TImagePart& part, TRowRange rows, TRowRange need) {
    const TRowRange held{part.Top, part.Top + source.Height()};
    const bool inside = part.Top >= 0 && held.Last <= part.Height && rows.First >= 0 &&
                        rows.First < rows.Last && rows.Last <= part.Height;
    if (inside && need.First >= held.First && need.Last <= held.Last) return;
    throw Exception("rows " + RangeText(rows) + " of an image of " + std::to_string(part.Height) +
                        " rows are made from its rows " + RangeText(need) + ", not from rows " +
                        RangeText(held),
                    TErrorKind::Usage);
}

}  // namespace

TRowRange SourceRowsFor(const TCorrectionSettings& settings, int width, int height,
                        TRowRange rows) {
    const auto s = ScanHeight(settings.Resolution);
    // Without a scan height for the resolution, or with fewer than two columns, the rows depend on
    // no others. An empty range also comes back unchanged.
    if (!s || width < 2 || rows.First >= rows.Last) return rows;
    TRowRange source = rows;
    // Pictures and science samples treat the last band each their own way; the part
    // holds what either needs, so the rows can be planned before the samples are seen.
    for (const TLastBand last : {TLastBand::RowBelowInside, TLastBand::RowsInside}) {
        const TBandWalk walk(height, *s, settings.Phase, settings.Full, last);
        const TRowRange need = ResultRowsNeeded(walk, height, rows);
        source = Joined(source, need);
        for (int k = walk.FirstAdmitted(); k < walk.EndAdmitted(); ++k) {
            const int v = walk.Start(k);
            // A band that overlaps the needed rows is read whole, plus the row just below it. With
            // a scan of 10 and a height of 100, a band starting at 40 adds rows 40 to 50, held as
            // {40, 51}; a band that sticks out past either end is clipped to the image.
            if (v + *s > need.First && v < need.Last)
                source = Joined(source,
                                {std::clamp(v, 0, height - 1), std::min(v + *s, height - 1) + 1});
        }
    }
    return source;
}

std::vector<TRowRange> ResultRanges(const TCorrectionSettings& settings, int height, int rows) {
    const int scan = ScanHeight(settings.Resolution).value_or(1);
    // Rounds to the nearest whole number of scans, but at least one: with a scan of 10, 64 rows
    // become 60 and 3 become 10. A count of zero or less gives one span for the whole image.
    const int step = rows > 0 ? std::max(scan, (rows + scan / 2) / scan * scan) : height;
    // The first band that begins at or below the top row.
    const int start = FirstWholeScanRow(settings.Phase, scan);
    std::vector<TRowRange> spans;
    int first = 0;
    // With a scan of 10, a step of 20, a start of 4 and a height of 90, the cuts fall at 24, 44,
    // 64 and 84. The 6 rows left are fewer than a scan, so the last span becomes 64 to 90.
    for (int end = start + step; end < height; end += step) {
        spans.push_back({first, end});
        first = end;
    }
    // A last span shorter than a scan joins the one before it.
    if (!spans.empty() && height - first < scan)
        spans.back().Last = height;
    else if (first < height)
        spans.push_back({first, height});
    return spans;
}

TChosenSettings ChooseSettingsForWidth(const TPlan& plan, int width) {
    if (plan.Options.DetectClass || plan.Options.DetectPhase)
        throw Exception(
            "finding the class or phase in the pixels takes the whole image, and this one is "
            "corrected a part at a time: name the class and the phase",
            TErrorKind::Usage);
    return ChooseSettings(plan.Options, GuessScanPattern(plan.Input, width));
}

void CorrectInputPart(const TInputImage& source, const TImagePart& part, TRowRange rows,
                      const TCorrectionSettings& settings, const TCorrectionHooks& hooks,
                      TCorrectedImage& result) {
    // The need is computed from the whole image's height, not the part's, since the bands and the
    // end zones are placed by the full image.
    CheckPart(source, part, rows, SourceRowsFor(settings, source.Width(), part.Height, rows));
    TCorrectionSettings partSettings = settings;
    partSettings.Part = part;
    TCorrectedImage whole;
    CorrectInput(source, partSettings, hooks, whole);
    result.IsSamples = whole.IsSamples;
    // The corrected part counts its rows from part.Top: for rows 50 to 60 of a part whose top is
    // 40, the cut starts at 10 and takes 10 rows.
    const int first = rows.First - part.Top, count = rows.Last - rows.First;
    if (whole.IsSamples)
        CutRows(whole.Samples, first, count, result.Samples);
    else
        CutRows(whole.Image, first, count, result.Image);
}

}  // namespace bowmend
