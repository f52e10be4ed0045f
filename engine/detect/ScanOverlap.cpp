#include "ScanOverlap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "BinBrightness.h"
#include "OverlapFit.h"
#include "engine/core/Parallel.h"

namespace bowmend {

namespace {

// Rows of smooth ground are almost alike whatever their offset; this keeps the ratio of
// two such tiny decorrelations from meaning much.
constexpr double Damping = 0.01;
// The first rows of a scan compared with the rows above: all of them repeat the same
// ground where scans overlap, so several give a steadier figure than the first alone.
constexpr int PairedRows = 6;

// At the swath edges a scan repeats about half the rows of the one before.
int Offsets(int s) { return s / 2 + 2; }
int Pairs(int offsets) { return std::min(offsets, PairedRows); }
// Enough row comparisons per bin for every boundary of a granule's height, so that a swath
// with ground over only part of its height (the night side, cloud) keeps those it has;
// more only cost time.
constexpr int MaxComparisons = 4800;
// A glance compares a quarter as many, for half the evidence.
constexpr int GlanceShare = 4;

int BoundaryComparisons(int s) {
    int count = 0;
    for (int m = 0; m < Offsets(s); ++m) count += std::min(m + 1, Pairs(Offsets(s)));
    return count;
}

// The last rows of scans whose whole scan and the next one's first rows are read, spread
// evenly over those there are where there are many.
std::vector<int> LastRows(int height, int s, int residue, int comparisons) {
    std::vector<int> rows;
    for (const TRowSpan& span : DetectionRows(height)) {
        const int lowest = span.First + Offsets(s) - 1;
        for (int y = lowest + ((residue - lowest) % s + s) % s; y + Pairs(Offsets(s)) <= span.Last;
             y += s)
            rows.push_back(y);
    }
    const std::size_t most = std::max(1, comparisons / BoundaryComparisons(s));
    if (rows.size() <= most) return rows;
    std::vector<int> kept;
    for (std::size_t k = 0; k < most; ++k) kept.push_back(rows[k * rows.size() / most]);
    return kept;
}

// The rows i of a scan, each bin's values and their sums.
struct TRows {
    TRows(const TBinBrightness& brightness, int count)
        : Values(static_cast<std::size_t>(brightness.Values()) * count),
          Sums(static_cast<std::size_t>(brightness.Bins()) * count) {}
    std::vector<std::int16_t> Values;
    std::vector<TRunSums> Sums;
};

TRows ReadRows(const TBinBrightness& brightness, int first, int step, int count) {
    TRows rows(brightness, count);
    const int n = brightness.Values();
    for (int i = 0; i < count; ++i) {
        std::int16_t* row = &rows.Values[static_cast<std::size_t>(i) * n];
        brightness.Row(first + i * step, row);
        for (int b = 0, v = 0; b < brightness.Bins(); v += brightness.Run(b), ++b)
            rows.Sums[static_cast<std::size_t>(i) * brightness.Bins() + b] =
                SumRun(row + v, brightness.Run(b));
    }
    return rows;
}

// Offset m pairs row y + 1 + i of the next scan with row y - m + i of this one, for the
// first min(m + 1, Pairs) rows i: both always on their own side of the boundary.
void MeasureBoundary(const TBinBrightness& brightness, int y, TOverlapLevels& o, int j) {
    const int pairs = Pairs(o.Offsets), n = brightness.Values(), bins = o.Bins;
    const TRows below = ReadRows(brightness, y + 1, 1, pairs);
    const TRows above = ReadRows(brightness, y, -1, o.Offsets);
    auto compare = [&](int i, int k, int b, int v, float& jump, float& texture) {
        CompareRows(&below.Values[i * n + v], below.Sums[i * bins + b], &above.Values[k * n + v],
                    above.Sums[k * bins + b], brightness.Run(b), jump, texture);
    };
    float jump, texture;
    for (int b = 0, v = 0; b < bins; v += brightness.Run(b), ++b) {
        compare(0, 0, b, v, jump, texture);
        o.Texture[o.Cell(j, b)] = texture;
        for (int m = 0; m < o.Offsets; ++m) {
            const int count = std::min(m + 1, pairs);
            double level = 0;
            for (int i = 0; i < count; ++i) {
                compare(i, m - i, b, v, jump, texture);
                level += std::log(jump + Damping);
            }
            o.Level[o.Cell(j, b) * o.Offsets + m] = static_cast<float>(level / count);
        }
    }
}

// The overlap at as many boundaries as take at most `comparisons` row comparisons per
// bin.
TOverlap MeasureOverlapOf(const TScanRows& rows, int s, int residue, int comparisons, int threads) {
    if (rows.Width() < 1 || s < 2) return {};
    const std::vector<int> last = LastRows(rows.Height(), s, residue, comparisons);
    TOverlapLevels o(DetectionBins(rows.Width()), Offsets(s), static_cast<int>(last.size()));
    const TBinBrightness brightness(rows, o.Bins);
    ParallelFor(0, o.Count, threads, [&](int lo, int hi) {
        for (int j = lo; j < hi; ++j) MeasureBoundary(brightness, last[j], o, j);
    });
    return JudgeOverlap(o);
}

}  // namespace

TOverlap MeasureOverlap(const TScanRows& rows, int s, int residue, int threads) {
    return MeasureOverlapOf(rows, s, residue, MaxComparisons, threads);
}

TOverlap GlanceAtOverlap(const TScanRows& rows, int s, int residue) {
    return MeasureOverlapOf(rows, s, residue, MaxComparisons / GlanceShare, 0);
}

}  // namespace bowmend
