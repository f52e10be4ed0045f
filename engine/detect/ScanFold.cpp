/*
 * Folds row contrasts onto a 40-row cycle per column bin and finds the boundary rows that explain
 * the result best. FoldContrast reduces the jumps to means, weights and a spread, and the other
 * functions work from those alone. BestResidue runs FitBoundary for each candidate residue and
 * compares chi squares, while BlockEdgeZ reads the folded means without a fit.
 */
#include "ScanFold.h"

#include <algorithm>
#include <cmath>

namespace bowmend {

namespace {

// A bin whose contrasts barely vary would otherwise count as infinitely sure.
constexpr double MinSpread = 0.01;

struct TCell {
    double W = 0, WX = 0, WXX = 0;
};

}  // namespace

TBinFold FoldContrast(const TRowContrast& contrast, int parity) {
    TBinFold fold;
    fold.Bins = contrast.Bins;
    std::vector<TCell> cells(static_cast<std::size_t>(contrast.Bins) * FoldRows);
    for (std::size_t j = 0; j < contrast.Row.size(); ++j) {
        const int y = contrast.Row[j];
        if (parity >= 0 && (y / FoldRows) % 2 != parity) continue;
        for (int b = 0; b < contrast.Bins; ++b) {
            const double w = contrast.Weight[contrast.Index(j, b)];
            const double x = contrast.Contrast[contrast.Index(j, b)];
            TCell& c = cells[fold.Cell(b, y % FoldRows)];
            c.W += w, c.WX += w * x, c.WXX += w * x * x;
        }
    }
    fold.Mean.resize(cells.size());
    fold.Weight.resize(cells.size());
    for (int b = 0; b < fold.Bins; ++b) {
        double scatter = 0, weight = 0;
        for (int r = 0; r < FoldRows; ++r) {
            const TCell& c = cells[fold.Cell(b, r)];
            // A cell without weight gets mean 0, which does no harm in FitBoundary because its
            // weight there is 0 too.
            fold.Mean[fold.Cell(b, r)] = c.W > 0 ? c.WX / c.W : 0;
            fold.Weight[fold.Cell(b, r)] = c.W;
            // Squares are taken about the cell's own mean, so differences between cycle rows,
            // boundaries included, do not widen the spread. Contrasts 1 and 3 of weight 1 give 10
            // - 16 / 2 = 2.
            if (c.W > 0) scatter += c.WXX - c.WX * c.WX / c.W;
            weight += c.W;
        }
        fold.Spread.push_back(std::max(MinSpread, weight > 0 ? scatter / weight : 0));
    }
    return fold;
}

// Per bin, the weighted regression of the cell means on "this row ends a scan", beside
// one free mean per row of the JPEG block, so that block edges explain themselves.
TBoundaryFit FitBoundary(const TBinFold& fold, int s, int residue) {
    TBoundaryFit fit;
    fit.Signature.assign(fold.Bins, 0.0);
    fit.Contrast.assign(fold.Bins, 0.0);
    fit.Spread = fold.Spread;
    for (int b = 0; b < fold.Bins; ++b) {
        double sxy = 0, sxx = 0;
        for (int g = 0; g < BlockRows; ++g) {
            double w = 0, wi = 0, wm = 0;
            for (int r = g; r < FoldRows; r += BlockRows) {
                const double p = fold.Weight[fold.Cell(b, r)];
                w += p, wi += p * (r % s == residue), wm += p * fold.Mean[fold.Cell(b, r)];
            }
            if (w <= 0) continue;
            for (int r = g; r < FoldRows; r += BlockRows) {
                const double p = fold.Weight[fold.Cell(b, r)];
                // Subtracting the block row's means from both sides is what fits its free mean.
                // For s = 40, residue 3 and equal weights, row 3 gets 0.8 and rows 11, 19, 27, 35
                // get -0.2; the other seven block rows get 0 and add nothing.
                const double di = (r % s == residue) - wi / w;
                sxy += p * di * (fold.Mean[fold.Cell(b, r)] - wm / w), sxx += p * di * di;
            }
        }
        // Without weight on boundary rows, or on others to compare them with, the bin keeps
        // contrast 0 and adds no chi square.
        if (sxx <= 0) continue;
        const double spread = fold.Spread[b];
        // The squared error the boundary term removes, in units of the spread. Chi 4 keeps three
        // quarters of the slope below; chi 1 or less keeps none, and the bin then has no say when
        // rows are scored.
        const double chi = sxy * sxy / sxx / spread;
        fit.ChiSquare += chi;
        // Shrunk towards zero as far as the bin's own evidence is weak.
        fit.Contrast[b] = sxy / sxx * std::max(0.0, 1 - 1 / chi);
        fit.Signature[b] = fit.Contrast[b] / spread;
    }
    return fit;
}

int BestResidue(const TBinFold& fold, int s, int given, int step) {
    int best = given % step;
    double most = -1;
    // With s = 20, given = 13 and step = 10 the candidates are 3 and 13. On a tie the smaller one
    // stays, and as most starts below zero the first is taken even at chi square 0.
    for (int o = given % step; o < s; o += step) {
        const double chi = FitBoundary(fold, s, o).ChiSquare;
        if (chi > most) most = chi, best = o;
    }
    return best;
}

double BlockEdgeZ(const TBinFold& fold, int residue) {
    double sum = 0, sumSq = 0;
    int bins = 0;
    for (int b = 0; b < fold.Bins; ++b) {
        double mates = 0, others = 0;
        int m = 0, o = 0;
        // Four of the rows counted here (8, 16, 24, 32) are block mates and 28 are others, so
        // neither divisor below can be 0.
        for (int k = 1; k < FoldRows; ++k) {
            if (!NeverBoundary(k)) continue;
            const double v = fold.Mean[fold.Cell(b, (residue + k) % FoldRows)];
            if (k % BlockRows == 0)
                mates += v, ++m;
            else
                others += v, ++o;
        }
        const double d = mates / m - others / o;
        sum += d, sumSq += d * d, ++bins;
    }
    // Each bin gives one difference, and a variance over bins needs at least two of them.
    if (bins < 2) return 0;
    const double mean = sum / bins;
    const double variance = (sumSq - bins * mean * mean) / (bins - 1);
    return variance > 0 ? mean / std::sqrt(variance / bins) : 0;
}

}  // namespace bowmend
