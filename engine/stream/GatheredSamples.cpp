/*
 * Makes one pass down the sample rows, giving each shown band's row to a stretch gauge and copying
 * the rows that have a detection slot into a small image. The stretches are known only after the
 * last row, so drawing waits for the end of the pass and then works on the kept rows alone.
 */
#include "GatheredSamples.h"

#include <cstring>

#include "SampleSourceRows.h"
#include "engine/samples/SampleDisplay.h"

namespace bowmend {

namespace {

// The shown bands' stretches measured on every row, and the rows the detection reads
// kept in rows.
std::vector<TBandStretch> Gather(TSampleSourceRows& rows, const std::vector<int>& slots,
                                 TSampleImage& kept) {
    const TSampleHeader& h = rows.Header();
    const std::vector<int> shown = ShownBands(h.Bands);
    const bool asItIs = ShowsAsItIs(h);
    kept.Allocate(h.Width, DetectionRowCount(slots), int(shown.size()), h.Type);
    std::vector<TStretchGauge> gauges;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const std::size_t b = std::size_t(shown[i]);
        if (b < h.BandInfo.size()) kept.BandInfo[i] = h.BandInfo[b];
        if (!asItIs) gauges.emplace_back(h.Type, kept.BandInfo[i].Special, h.Width, h.Height);
    }
    for (int y = 0; y < h.Height; ++y) {
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const std::uint8_t* row = rows.Row(shown[i], y);
            if (!asItIs) gauges[i].AddRow(row);
            // A negative slot marks a row that is not kept. With slots 0, -1, 1, source row 2
            // lands in kept row 1.
            if (slots[std::size_t(y)] >= 0)
                std::memcpy(kept.Row(int(i), slots[std::size_t(y)]), row, kept.RowBytes());
        }
        // Released only after the inner loop, since every shown band reads row y there.
        rows.Release(y + 1);
    }
    // One entry per shown band even when no gauges were made; the entries then stay as
    // constructed.
    std::vector<TBandStretch> stretches(shown.size());
    for (std::size_t i = 0; i < gauges.size(); ++i) stretches[i] = gauges[i].Stretch();
    return stretches;
}

}  // namespace

TGatheredRows GatherSampleRows(TSampleRowReader& reader) {
    const int height = reader.Header().Height;
    const std::vector<int> slots = DetectionSlots(height);
    TSampleSourceRows rows(reader);
    TSampleImage kept;
    std::vector<TBandStretch> stretches;
    try {
        stretches = Gather(rows, slots, kept);
    } catch (...) {
        // The reading's own error, as the whole-image job reads the whole file first.
        rows.DrainAfterFailure();
        throw;
    }
    TExtBitmap picture;
    TSampleDisplay(stretches).Draw(kept, picture);
    return TGatheredRows(height, picture);
}

}  // namespace bowmend
