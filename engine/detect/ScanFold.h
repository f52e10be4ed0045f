#pragma once
// Row contrasts folded onto one cycle of the longest scan, per column bin, and the fit
// of a scan pattern to them: which rows of the cycle end a scan, and how a boundary
// looks in each bin (its signature).

#include <vector>

#include "RowContrast.h"

namespace bowmend {

constexpr int FoldRows = 40;  // every scan height divides it
constexpr int BlockRows = 8;  // JPEG blocks; their edges are compared only among themselves

// A row k rows after a boundary row that ends no scan at any height: all heights (40, 20,
// 10, 5) are multiples of 5.
constexpr bool NeverBoundary(int k) { return k % 5 != 0; }

struct TBinFold {
    int Bins = 0;
    // Per bin, FoldRows cells: the weighted mean contrast of the jumps with y % 40 == r,
    // and the sum of their weights.
    std::vector<double> Mean;
    std::vector<double> Weight;
    std::vector<double> Spread;  // per bin: the variance of one jump's contrast

    std::size_t Cell(int bin, int r) const { return static_cast<std::size_t>(bin) * FoldRows + r; }
};

// Only the jumps whose cycle (y / 40) has this parity; -1 takes all.
TBinFold FoldContrast(const TRowContrast& contrast, int parity);

struct TBoundaryFit {
    double ChiSquare = 0;           // summed over the bins
    std::vector<double> Signature;  // per bin: how much a boundary stands out, over the spread
    std::vector<double> Contrast;   // per bin: how much a boundary stands out
    std::vector<double> Spread;
};

// Scans of height s whose boundary jumps have y % s == residue.
TBoundaryFit FitBoundary(const TBinFold& fold, int s, int residue);
// The residue of height s that fits best, among those congruent to `given` modulo
// `step` (a divisor of s; 1 allows all).
int BestResidue(const TBinFold& fold, int s, int given = 0, int step = 1);

// How clearly the JPEG block row of a boundary row (the rows 8, 16, ... away from it
// that end no scan at any height) stands out from the other rows that end none, in
// standard errors over the bins. A boundary on a block edge can be one that JPEG moved
// there from the row beside it.
double BlockEdgeZ(const TBinFold& fold, int residue);

}  // namespace bowmend
