/*
 * Picks windows of rows from the image height, then compares each row in them with the next, bin
 * by bin. PlaceWindows is the one source of the layout: DetectionRows turns it into the rows a
 * caller must keep, and MeasureRowJumps reads by it, so the two cannot disagree. Results go into
 * arrays sized beforehand, where each thread writes its own range of entries and needs no lock.
 */
#include "RowJumps.h"

#include <cstdint>

#include "BinBrightness.h"
#include "engine/core/Parallel.h"

namespace bowmend {

namespace {

// Enough rows for a steady answer; more only cost time.
constexpr int MaxJumpRows = 2400;
constexpr int WindowRows = 400;

std::vector<TRowJumps::TWindow> PlaceWindows(int jumpRows) {
    // Up to 2400 jumps, one window covers them all.
    if (jumpRows <= MaxJumpRows) return {{0, jumpRows, 0}};
    const int count = (MaxJumpRows + WindowRows - 1) / WindowRows;
    std::vector<TRowJumps::TWindow> windows;
    for (int k = 0; k < count; ++k) {
        // Spreads the starts evenly so that the last window ends on the last jump: 10000 jumps
        // give six windows starting at 0, 1920, 3840, 5760, 7680 and 9600. The product is taken in
        // 64 bits because k times a large row count could overflow an int.
        const int first =
            static_cast<int>(static_cast<long long>(k) * (jumpRows - WindowRows) / (count - 1));
        windows.push_back({first, WindowRows, k * WindowRows});
    }
    return windows;
}

// Jumps first .. last - 1 of one window.
void MeasureWindow(const TBinBrightness& brightness, const TRowJumps::TWindow& w, int first,
                   int last, TRowJumps& jumps) {
    std::vector<std::int16_t> above(brightness.Values()), below(brightness.Values());
    // Each share reads its own first row, so shares of one window do not depend on each other.
    brightness.Row(w.FirstRow + first, above.data());
    for (int i = first; i < last; ++i) {
        brightness.PrefetchRow(w.FirstRow + i + 4);
        brightness.Row(w.FirstRow + i + 1, below.data());
        const std::size_t at = jumps.Index(w, i);
        for (int b = 0, v = 0; b < jumps.Bins; v += brightness.Run(b), ++b)
            CompareRows(&above[v], &below[v], brightness.Run(b), jumps.Jump[at + b],
                        jumps.Texture[at + b]);
        // The lower row of this jump is the upper row of the next, so it is not read again.
        above.swap(below);
    }
}

}  // namespace

std::vector<TRowSpan> DetectionRows(int height) {
    if (height < 2) return {};
    std::vector<TRowSpan> spans;
    for (const TRowJumps::TWindow& w : PlaceWindows(height - 1)) {
        // Count jumps touch Count + 1 rows, hence the inclusive end.
        const TRowSpan span{w.FirstRow, w.FirstRow + w.Count};
        // Windows that share a row or touch become one span, so no row is listed twice: at 2402
        // rows, 1600..2000 and 2001..2401 join.
        if (!spans.empty() && span.First <= spans.back().Last + 1)
            spans.back().Last = span.Last;
        else
            spans.push_back(span);
    }
    return spans;
}

TRowJumps MeasureRowJumps(const TScanRows& image, int threads) {
    TRowJumps jumps;
    if (image.Width() < 1 || image.Height() < 2) return jumps;
    jumps.Bins = DetectionBins(image.Width());
    jumps.Windows = PlaceWindows(image.Height() - 1);
    // Windows lie end to end in the arrays, so the end of the last one is the total size.
    const std::size_t total = jumps.Index(jumps.Windows.back(), jumps.Windows.back().Count);
    jumps.Jump.assign(total, 1.0f);
    jumps.Texture.assign(total, 0.0f);
    const TBinBrightness brightness(image, jumps.Bins);
    // Every thread takes whole windows, or a share of the only one.
    const std::vector<TRowJumps::TWindow>& windows = jumps.Windows;
    if (windows.size() > 1)
        ParallelFor(0, static_cast<int>(windows.size()), threads, [&](int lo, int hi) {
            for (int k = lo; k < hi; ++k)
                MeasureWindow(brightness, windows[k], 0, windows[k].Count, jumps);
        });
    else
        ParallelFor(0, windows[0].Count, threads,
                    [&](int lo, int hi) { MeasureWindow(brightness, windows[0], lo, hi, jumps); });
    return jumps;
}

}  // namespace bowmend
