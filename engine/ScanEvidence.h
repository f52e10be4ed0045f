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

// Per cell k of the cycle, counted from the boundary row: how far its rows score beyond
// those of the cells in the same JPEG block row that end no scan at any height (1 is a
// typical boundary, 0 none), and the variance of that figure.
struct TCells {
    std::array<double, FoldRows> Contrast{};
    std::array<double, FoldRows> Variance{};
    bool Usable = false;  // every cell has a few rows
};

struct TScanEvidence {
    int Residue = 0;                   // y % anchor height of the boundary jumps, all rows
    std::array<int, 2> HalfResidue{};  // the same found by each half alone
    TCells Cells;
};

// The boundary row is the one scans of height `anchor` fit best; the rows are scored
// with the signature of scans of height `fit` (a divisor of `anchor`) through it. With
// ownAnchors each half also finds the boundary row itself, so that not even that choice
// has seen the rows it scores; otherwise all rows choose it.
TScanEvidence GatherEvidence(const TRowContrast& contrast, int fit, int anchor, bool ownAnchors);

// The mean of cells first, first + step, ... below 40, with its variance as measured and
// the variance it would have without a boundary there: that of the cells that hold none
// under any scan height, taken from their scatter where that is the larger.
struct TCellTest {
    double Contrast = 0;
    double Variance = 0;
    double NullVariance = 0;
    // How many standard errors above nothing.
    double Z() const;
};
TCellTest TestCells(const TCells& cells, int first, int step);

// How well scans of height s explain the cells that could end a scan (every fifth):
// those s, 2s, ... from the boundary row share one mean with it, the others have none.
// A Gaussian log likelihood, comparable between heights.
double ScanLikelihood(const TCells& cells, int s);

}  // namespace bowmend
