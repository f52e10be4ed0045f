/*
 * Turns folded row contrasts into evidence per cell of the 40-row cycle, and that evidence into a
 * z score or a log likelihood for a scan height. Both gatherers take the same path: fit on one
 * half, score the other half's rows, add them to one shared set of sums, then summarise once. The
 * last two functions read only the finished cells and take their yardstick from the cells whose
 * index is no multiple of 5.
 */
#include "ScanEvidence.h"

#include <algorithm>
#include <cmath>

namespace bowmend {

namespace {

constexpr int MinRowsPerCell = 3;

// Running sums of one cell; WW, the squared weights, is there to tell how many rows the weights
// are really worth.
struct TSums {
    double W = 0, WU = 0, WUU = 0, WW = 0;
    int Count = 0;
};
using TCellSums = std::array<TSums, FoldRows>;

// Scores the rows of cycles with this parity and adds them to their cells: in units of
// what a boundary would score on that row, weighted by how clearly it could show one.
void ScoreRows(const TRowContrast& contrast, int parity, const TBoundaryFit& fit, int residue,
               TCellSums& cells) {
    for (std::size_t j = 0; j < contrast.Row.size(); ++j) {
        const int y = contrast.Row[j];
        if ((y / FoldRows) % 2 != parity) continue;
        double score = 0, signal = 0, noise = 0;
        for (int b = 0; b < contrast.Bins; ++b) {
            const double a = fit.Signature[b] * contrast.Weight[contrast.Index(j, b)];
            score += a * contrast.Contrast[contrast.Index(j, b)];
            signal += a * fit.Contrast[b];
            noise += a * a * fit.Spread[b];
        }
        // Happens when the fit left no contrast in any bin this row has weight in; there is then
        // nothing to divide by.
        if (signal <= 0) continue;
        // A row just like the fitted boundary gets u = 1, and w is the reciprocal of u's variance.
        // With signal 2, noise 1 and score 1, u is 0.5 and w is 4.
        const double u = score / signal, w = signal * signal / noise;
        // The second modulo keeps the index within 0..39: row 3 with residue 7 gives -4, then 36.
        TSums& c = cells[((y - residue) % FoldRows + FoldRows) % FoldRows];
        c.W += w, c.WU += w * u, c.WUU += w * u * u, c.WW += w * w, ++c.Count;
    }
}

TCells Summarise(const TCellSums& sums) {
    TCells cells;
    std::array<double, FoldRows> mean{}, variance{};
    cells.Usable = true;
    for (int k = 0; k < FoldRows; ++k) {
        const TSums& c = sums[k];
        if (c.Count < MinRowsPerCell) cells.Usable = false;
        if (c.Count < 2) continue;
        mean[k] = c.WU / c.W;
        // The effective number of rows: four equal weights give 4, one dominant weight brings it
        // near 1.
        const double rows = c.W * c.W / c.WW;
        variance[k] = std::max(0.0, c.WUU / c.W - mean[k] * mean[k]) / std::max(1.0, rows - 1);
    }
    // Against the cells of the same JPEG block row, so that block edges cancel.
    for (int k = 0; k < FoldRows; ++k) {
        double sum = 0, var = 0;
        int n = 0;
        // The eight multiples of 5 below 40 all differ modulo 8, so each block row holds exactly
        // one. That leaves n = 4 for a cell that could be a boundary (for k = 0 the cells 8, 16,
        // 24, 32) and 3 for the others, never 0.
        for (int m = k % BlockRows; m < FoldRows; m += BlockRows)
            if (m != k && NeverBoundary(m)) sum += mean[m], var += variance[m], ++n;
        cells.Contrast[k] = mean[k] - sum / n;
        cells.Variance[k] = variance[k] + var / (n * n);
    }
    return cells;
}

// The variance of one cell without a boundary.
double NullVariance(const TCells& cells) {
    double scatter = 0, variance = 0;
    int n = 0;
    for (int k = 0; k < FoldRows; ++k)
        if (NeverBoundary(k))
            scatter += cells.Contrast[k] * cells.Contrast[k], variance += cells.Variance[k], ++n;
    return std::max(scatter, variance) / n;
}

}  // namespace

// Keeps a reference to contrast, which must outlive the folds because scoring goes back to its
// single rows.
TFolds::TFolds(const TRowContrast& contrast)
    : Contrast(contrast),
      All(FoldContrast(contrast, -1)),
      Half{FoldContrast(contrast, 0), FoldContrast(contrast, 1)} {}

TPhaseEvidence GatherPhaseEvidence(const TFolds& folds, int s) {
    TPhaseEvidence e;
    e.Residue = BestResidue(folds.All, s);
    if (s == FoldRows) e.BlockEdgeZ = BlockEdgeZ(folds.All, e.Residue);
    e.Agree = true;
    TCellSums sums{};
    for (int half = 0; half < 2; ++half) {
        const TBinFold& fold = folds.Half[half];
        const int residue = BestResidue(fold, s);
        e.Agree = e.Agree && residue == e.Residue;
        ScoreRows(folds.Contrast, 1 - half, FitBoundary(fold, s, residue), residue, sums);
    }
    e.Cells = Summarise(sums);
    return e;
}

TCells GatherCycleEvidence(const TFolds& folds, int fit, int anchor) {
    TCellSums sums{};
    for (int half = 0; half < 2; ++half) {
        // The fit needs the anchor reduced to its own height, the cells do not: with fit 20 and
        // anchor 27 the residue is 7, row 27 is cell 0 and row 7 is cell 20.
        const TBoundaryFit boundary = FitBoundary(folds.Half[half], fit, anchor % fit);
        ScoreRows(folds.Contrast, 1 - half, boundary, anchor, sums);
    }
    return Summarise(sums);
}

double BoundaryZ(const TCells& cells, int s) {
    double sum = 0;
    int count = 0;
    for (int k = 0; k < FoldRows; k += s) sum += cells.Contrast[k], ++count;
    const double variance = NullVariance(cells) / count;
    return variance > 0 ? sum / count / std::sqrt(variance) : 0;
}

double ScanLikelihood(const TCells& cells, int s) {
    const double nullVariance = NullVariance(cells);
    double sum = 0, variance = 0;
    int n = 0;
    for (int k = 0; k < FoldRows; k += s)
        sum += cells.Contrast[k], variance += cells.Variance[k], ++n;
    const double mean = sum / n;
    // Never below the null variance, so boundary cells that happen to vary little cannot win by a
    // narrow Gaussian.
    variance = std::max(variance / n, nullVariance);
    auto gauss = [](double x, double v) { return -x * x / (2 * v) - 0.5 * std::log(v); };
    double total = 0;
    // Each height is judged on the same eight cells, which keeps the totals comparable: for s = 10
    // the cells 0, 10, 20, 30 share the mean and 5, 15, 25, 35 count as null.
    for (int k = 0; k < FoldRows; k += 5)
        total += k % s == 0 ? gauss(cells.Contrast[k] - mean, variance)
                            : gauss(cells.Contrast[k], nullVariance);
    return total;
}

}  // namespace bowmend
