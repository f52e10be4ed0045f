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

int Pairs(int s) { return std::min(s, PairedRows); }

// The last rows of scans whose whole scan and the next one's first rows are read.
std::vector<int> LastRows(int height, int s, int residue) {
    std::vector<int> rows;
    for (const TRowSpan& span : DetectionRows(height)) {
        const int lowest = span.First + s - 1;
        for (int y = lowest + ((residue - lowest) % s + s) % s; y + Pairs(s) <= span.Last; y += s)
            rows.push_back(y);
    }
    return rows;
}

// Offset m pairs row y + 1 + i of the next scan with row y - m + i of this one, for the
// first min(m + 1, Pairs) rows i: both always on their own side of the boundary.
void MeasureBoundary(const TBinBrightness& brightness, int y, TOverlapLevels& o, int j) {
    const int pairs = Pairs(o.Offsets), n = brightness.Values();
    std::vector<std::int16_t> below(static_cast<std::size_t>(n) * pairs);
    std::vector<std::int16_t> above(static_cast<std::size_t>(n) * o.Offsets);
    for (int i = 0; i < pairs; ++i) brightness.Row(y + 1 + i, &below[i * n]);
    for (int m = 0; m < o.Offsets; ++m) brightness.Row(y - m, &above[m * n]);
    float jump, texture;
    for (int b = 0, v = 0; b < o.Bins; v += brightness.Run(b), ++b) {
        CompareRows(&below[v], &above[v], brightness.Run(b), jump, texture);
        o.Texture[o.Cell(j, b)] = texture;
        for (int m = 0; m < o.Offsets; ++m) {
            const int count = std::min(m + 1, pairs);
            double level = 0;
            for (int i = 0; i < count; ++i) {
                CompareRows(&below[i * n + v], &above[(m - i) * n + v], brightness.Run(b), jump,
                            texture);
                level += std::log(jump + Damping);
            }
            o.Level[o.Cell(j, b) * o.Offsets + m] = static_cast<float>(level / count);
        }
    }
}

}  // namespace

TOverlap MeasureOverlap(const TScanRows& rows, int s, int residue, int threads) {
    if (rows.Width() < 1 || s < 2) return {};
    const std::vector<int> last = LastRows(rows.Height(), s, residue);
    TOverlapLevels o(DetectionBins(rows.Width()), s, static_cast<int>(last.size()));
    const TBinBrightness brightness(rows, o.Bins);
    ParallelFor(0, o.Count, threads, [&](int lo, int hi) {
        for (int j = lo; j < hi; ++j) MeasureBoundary(brightness, last[j], o, j);
    });
    return JudgeOverlap(o);
}

}  // namespace bowmend
