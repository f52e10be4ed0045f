#pragma once
// Evidence for a scan pattern that does not fool itself. The cycles of 40 rows are split
// into two halves (even and odd cycles); each half fits the boundary row and its
// signature, and the rows of the other half are scored with them, so a pattern that is
// only noise scores nothing on the rows it was not fitted to. The scores are gathered
// per cell of the cycle, counted from the boundary row.

#include <array>

#include "RowContrast.h"
#include "ScanFold.h"

namespace bowmend {

// The rows folded once: all of them, and the two halves.
struct TFolds {
    explicit TFolds(const TRowContrast& contrast);
    const TRowContrast& Contrast;
    TBinFold All;
    std::array<TBinFold, 2> Half;
};

// Per cell k of the cycle, counted from the boundary row: how far its rows score beyond
// those of the cells in the same JPEG block row that end no scan at any height (1 is a
// typical boundary, 0 none), and the variance of that figure.
struct TCells {
    std::array<double, FoldRows> Contrast{};
    std::array<double, FoldRows> Variance{};
    bool Usable = false;  // every cell has a few rows
};

// Scans of height s at the phase that fits them best. Each half finds that phase itself,
// so that not even that choice has seen the rows it scores; the evidence counts only if
// both halves and all rows agree.
struct TPhaseEvidence {
    int Residue = 0;  // y % s of the boundary jumps
    bool Agree = false;
    // For 40-row scans, whose boundaries all lie in one JPEG block row: how clearly that
    // block row's edges show (see BlockEdgeZ).
    double BlockEdgeZ = 0;
    TCells Cells;  // counted from each half's boundary row
};
TPhaseEvidence GatherPhaseEvidence(const TFolds& folds, int s);

// The cycle counted from a given boundary row (y % 40 == anchor), the rows scored with
// the signature of the scans of height `fit` through it.
TCells GatherCycleEvidence(const TFolds& folds, int fit, int anchor);

// How far the cells 0, s, 2s, ... stand out together, in standard errors of cells that
// end no scan at any height (taken from their scatter where that is the larger).
double BoundaryZ(const TCells& cells, int s);

// How well scans of height s explain the cells that could end a scan (every fifth):
// those s, 2s, ... from the boundary row share one mean with it, the others have none.
// A Gaussian log likelihood, comparable between heights.
double ScanLikelihood(const TCells& cells, int s);

}  // namespace bowmend
