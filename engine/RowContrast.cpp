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

}  // namespace

TRowContrast MeasureRowContrast(const TRowJumps& jumps) {
    TRowContrast c;
    c.Bins = jumps.Bins;
    const int bins = jumps.Bins;
    for (const TRowJumps::TWindow& window : jumps.Windows) {
        if (window.Count < Around) continue;
        // Running sums of the log decorrelation down the window, per bin.
        std::vector<double> sums(static_cast<std::size_t>(window.Count + 1) * bins, 0.0);
        for (int i = 0; i < window.Count; ++i)
            for (int b = 0; b < bins; ++b)
                sums[(i + 1) * bins + b] =
                    sums[i * bins + b] + std::log(jumps.Jump[jumps.Index(window, i) + b] + Damping);
        for (int i = 0; i < window.Count; ++i) {
            const int first = std::clamp(i - Around / 2, 0, window.Count - Around);
            c.Row.push_back(window.FirstRow + i);
            for (int b = 0; b < bins; ++b) {
                const double level =
                    (sums[(first + Around) * bins + b] - sums[first * bins + b]) / Around;
                const std::size_t at = jumps.Index(window, i) + b;
                const double x = std::log(jumps.Jump[at] + Damping) - level;
                const double t = jumps.Texture[at];
                c.Contrast.push_back(static_cast<float>(std::clamp(x, -MaxContrast, MaxContrast)));
                c.Weight.push_back(static_cast<float>(t / (t + TextureVariance)));
            }
        }
    }
    return c;
}

}  // namespace bowmend
