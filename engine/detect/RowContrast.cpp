#include "RowContrast.h"

#include <algorithm>
#include <cmath>

namespace bowmend {

namespace {

// Rows of smooth ground are almost alike, and how far from alike depends on the rounding
// to whole levels, which a detector's gain shifts (striping); this keeps the ratio of two
// such tiny decorrelations from meaning much.
constexpr double Damping = 0.05;
// Brightness variance (blue + green + red levels squared) at which a bin counts half.
constexpr double TextureVariance = 9;
// One jump may not outweigh many: a cloud edge along a row is no scan boundary.
constexpr double MaxContrast = 2;
// Every run of this many jumps holds the same number of scan boundaries, whatever the
// scan height, so measuring each jump against such a run leaves no trace of the
// boundaries on the jumps around them.
constexpr int Around = 40;

void AddWindow(const TRowJumps& jumps, const TRowJumps::TWindow& window, TRowContrast& c) {
    const int bins = jumps.Bins;
    const std::size_t first = jumps.Index(window, 0);
    // The log decorrelation down the window, and its running sums, per bin.
    std::vector<double> level(static_cast<std::size_t>(window.Count) * bins);
    std::vector<double> sums(level.size() + bins, 0.0);
    for (std::size_t k = 0; k < level.size(); ++k) {
        level[k] = std::log(jumps.Jump[first + k] + Damping);
        sums[k + bins] = sums[k] + level[k];
    }
    for (int i = 0; i < window.Count; ++i) {
        const std::size_t from = std::clamp(i - Around / 2, 0, window.Count - Around) * bins;
        const std::size_t to = from + Around * bins;
        c.Row.push_back(window.FirstRow + i);
        for (int b = 0; b < bins; ++b) {
            const std::size_t at = static_cast<std::size_t>(i) * bins + b;
            const double x = level[at] - (sums[to + b] - sums[from + b]) / Around;
            const double t = jumps.Texture[first + at];
            c.Contrast.push_back(static_cast<float>(std::clamp(x, -MaxContrast, MaxContrast)));
            c.Weight.push_back(static_cast<float>(t / (t + TextureVariance)));
        }
    }
}

}  // namespace

TRowContrast MeasureRowContrast(const TRowJumps& jumps) {
    TRowContrast c;
    c.Bins = jumps.Bins;
    for (const TRowJumps::TWindow& window : jumps.Windows)
        if (window.Count >= Around) AddWindow(jumps, window, c);
    return c;
}

}  // namespace bowmend
