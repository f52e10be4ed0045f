#include "OverlapFit.h"

#include <algorithm>
#include <cmath>

namespace bowmend {

namespace {

// A bin takes its own offset only where the other boundaries show it closer than the
// common one by this many standard errors.
constexpr double MinFitT = 2;
// Brightness variance at which a bin of a boundary counts half: rows without texture are
// alike or not by noise and JPEG blocks, not by the ground they show.
constexpr double TextureVariance = 100;
// The least variance of one gain, so that gains all alike do not count as infinitely sure.
constexpr double MinVariance = 0.01;

// Per bin, over all boundaries: the sum of each offset's level, and of the products of
// two offsets' levels, from which the sums without any one boundary follow.
struct TBinSums {
    std::vector<double> Sum, Products;
};

std::vector<TBinSums> SumBins(const TOverlapLevels& o) {
    const int n = o.Offsets;
    std::vector<TBinSums> sums(o.Bins, {std::vector<double>(n), std::vector<double>(n * n)});
    for (int j = 0; j < o.Count; ++j)
        for (int b = 0; b < o.Bins; ++b) {
            const float* l = o.At(j, b);
            for (int m = 0; m < n; ++m) {
                sums[b].Sum[m] += l[m];
                for (int k = 0; k < n; ++k) sums[b].Products[m * n + k] += l[m] * l[k];
            }
        }
    return sums;
}

// Bin b's own offset as the boundaries other than j show it, or the common one c.
int OwnOffset(const TOverlapLevels& o, const TBinSums& s, int j, int b, int c) {
    const int n = o.Offsets;
    const double count = o.Count - 1;
    const float* l = o.At(j, b);
    auto mean = [&](int m) { return (s.Sum[m] - l[m]) / count; };
    auto product = [&](int m, int k) { return (s.Products[m * n + k] - l[m] * l[k]) / count; };
    int best = c;
    for (int m = 0; m < n; ++m)
        if (mean(m) < mean(best)) best = m;
    const double gain = mean(c) - mean(best);
    const double variance =
        product(c, c) + product(best, best) - 2 * product(c, best) - gain * gain;
    return gain * gain * count > MinFitT * MinFitT * std::max(variance, 1e-9) ? best : c;
}

// Per boundary and bin: how much closer the bin's own offset brings the first rows than
// the common one, both chosen by the other boundaries.
std::vector<double> Gains(const TOverlapLevels& o) {
    const std::vector<TBinSums> sums = SumBins(o);
    std::vector<double> gains(o.Cell(o.Count, 0));
    std::vector<double> all(o.Offsets);
    for (int j = 0; j < o.Count; ++j) {
        for (int m = 0; m < o.Offsets; ++m) {
            all[m] = 0;
            for (int b = 0; b < o.Bins; ++b) all[m] += sums[b].Sum[m] - o.At(j, b)[m];
        }
        const int c = static_cast<int>(std::min_element(all.begin(), all.end()) - all.begin());
        for (int b = 0; b < o.Bins; ++b)
            gains[o.Cell(j, b)] = o.At(j, b)[c] - o.At(j, b)[OwnOffset(o, sums[b], j, b, c)];
    }
    return gains;
}

// Per boundary and bin: how far the rows there carry texture, from 0 towards 1.
std::vector<double> Weights(const TOverlapLevels& o) {
    std::vector<double> weights(o.Texture.begin(), o.Texture.end());
    for (double& t : weights) t = t / (t + TextureVariance);
    return weights;
}

// The weighted gains of boundaries first, first + step, ... in standard errors.
double GainZ(const TOverlapLevels& o, const std::vector<double>& gains,
             const std::vector<double>& weights, int first, int step) {
    const int n = (o.Count - first + step - 1) / step;
    if (n < 2) return 0;
    double total = 0, scatter = 0, w2 = 0;
    for (int b = 0; b < o.Bins; ++b) {
        double sw = 0, swg = 0;
        for (int j = first; j < o.Count; j += step)
            sw += weights[o.Cell(j, b)], swg += weights[o.Cell(j, b)] * gains[o.Cell(j, b)];
        const double mean = sw > 0 ? swg / sw : 0;
        for (int j = first; j < o.Count; j += step) {
            const double w = weights[o.Cell(j, b)], d = gains[o.Cell(j, b)] - mean;
            scatter += w * w * d * d, w2 += w * w;
        }
        total += swg;
    }
    const double variance = std::max(scatter * n / (n - 1), MinVariance * w2);
    return variance > 0 ? total / std::sqrt(variance) : 0;
}

}  // namespace

TOverlap JudgeOverlap(const TOverlapLevels& o) {
    if (o.Count < 3) return {};
    const std::vector<double> gains = Gains(o), weights = Weights(o);
    TOverlap overlap;
    overlap.Z = GainZ(o, gains, weights, 0, 1);
    overlap.Alternate = {GainZ(o, gains, weights, 0, 2), GainZ(o, gains, weights, 1, 2)};
    return overlap;
}

}  // namespace bowmend
