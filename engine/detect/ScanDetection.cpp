#include "ScanDetection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "RowContrast.h"
#include "RowJumps.h"
#include "ScanEvidence.h"
#include "ScanOverlap.h"
#include "engine/core/Resolution.h"
#include "platform/Exceptions.h"

namespace bowmend {

namespace {

// Held-out evidence, in standard errors, that scans of the height found are there at all;
// more where the boundaries lie on JPEG block edges, as JPEG may have moved them there.
constexpr double MinPatternZ = 5;
constexpr double MinPatternZOnBlockEdges = 8;
// How clearly block edges must show to count as such.
constexpr double BlockEdgeZ = 3;
// How far the best scan height must beat the next best, in standard errors.
constexpr double MinHeightZ = 3;
// Held-out evidence that the overlap of the scans changes across the width: a repeat the
// same at every column is no bow-tie.
constexpr double MinOverlapZ = 4;
// An overlap this clear vouches for a phase half as clear as its line asks.
constexpr double StrongOverlapZ = 6;
constexpr double VouchedPatternShare = 0.5;
// Where the heights differ less than MinHeightZ but at least this much, the overlap can
// tell: every other boundary shows it, rows halfway between boundaries do not.
constexpr double MinVouchedHeightZ = 1;
constexpr double MinAlternateZ = 2.5;
constexpr double MaxHalfwayZ = 2.5;
// x is the evidence over what a finding needs: one half at the line, 0.8 at twice it.
double Confidence(double x) { return x > 0 ? x * x / (x * x + 1) : 0; }

// Jumps with y % s == residue lie between a scan's last row and the next one's first.
int PhaseOf(int residue, int s) { return ((-residue - 1) % s + s) % s; }

std::optional<TResolution> ClassWithHeight(int s) {
    for (int c = 0; c < ResolutionCount; ++c)
        if (ScanHeight(ResolutionAt(c)) == s) return ResolutionAt(c);
    return std::nullopt;
}

constexpr int HeightCount = 4;
constexpr std::array<int, HeightCount> Heights = {40, 20, 10, 5};

TRowContrast Measure(const TScanRows& rows) { return MeasureRowContrast(MeasureRowJumps(rows)); }

// Held-out evidence for scans of height s at their best phase.
struct TPhase {
    double Z = 0;
    int Residue = 0;  // y % s of a boundary jump
    double RequiredZ = MinPatternZ;
};
TPhase FindPhase(const TFolds& folds, int s) {
    const TPhaseEvidence e = GatherPhaseEvidence(folds, s);
    TPhase p{0, e.Residue, MinPatternZ};
    if (e.BlockEdgeZ > BlockEdgeZ) p.RequiredZ = MinPatternZOnBlockEdges;
    if (e.Cells.Usable && e.Agree) p.Z = BoundaryZ(e.Cells, s);
    return p;
}

// The scan height that best explains which cells of the cycle from the anchor end scans,
// and by how much it beats the next best (0: too few rows to tell).
struct THeight {
    int ScanHeight = 0;
    double Z = 0;
};
THeight CompareHeights(const TFolds& folds, int fit, int anchor) {
    const TCells cells = GatherCycleEvidence(folds, fit, anchor);
    THeight h;
    if (!cells.Usable) return h;
    double best = -HUGE_VAL, second = -HUGE_VAL;
    for (int s : Heights) {
        const double l = ScanLikelihood(cells, s);
        if (l > best)
            second = best, best = l, h.ScanHeight = s;
        else if (l > second)
            second = l;
    }
    h.Z = std::sqrt(2 * (best - second));
    return h;
}

// Starting from the height whose phase stands out most, with the signature of all its
// boundaries, and again with that of the height found, until the answer holds.
THeight FindHeight(const TFolds& folds, int fit, int anchor) {
    for (int round = 0; round < 3; ++round) {
        const THeight h = CompareHeights(folds, fit, anchor);
        if (h.ScanHeight == 0 || h.ScanHeight == fit) return h;
        fit = h.ScanHeight;
    }
    return {};
}

// How far the phase clears its line, in units of the line.
double PhaseMargin(double z, double required, const TOverlap& overlap) {
    const double vouched =
        std::min(z / (required * VouchedPatternShare), overlap.Z / StrongOverlapZ);
    return std::max(z / required, vouched);
}

// Scans of height s are not twice as tall (every other boundary shows the overlap), nor
// half as tall (rows halfway between boundaries show none). No class has scans taller
// than 40 rows, nor shorter than 5.
bool OverlapShowsHeight(const TScanRows& rows, int s, int residue, const TOverlap& overlap) {
    if (s < Heights[0] && std::min(overlap.Alternate[0], overlap.Alternate[1]) < MinAlternateZ)
        return false;
    return s % 2 != 0 || MeasureOverlap(rows, s, (residue + s / 2) % s).Z < MaxHalfwayZ;
}

double HeightMargin(const TScanRows& rows, const THeight& h, int residue, const TOverlap& o) {
    const double x = h.Z / MinHeightZ;
    if (x >= 1 || h.Z < MinVouchedHeightZ) return x;
    return OverlapShowsHeight(rows, h.ScanHeight, residue, o) ? 1 : x;
}

int IndexOf(int s) {
    return static_cast<int>(std::find(Heights.begin(), Heights.end(), s) - Heights.begin());
}

// The scan height and phase the row jumps point to, with their evidence.
struct TCandidate {
    THeight Height;
    TPhase Phase;
    double Z = 0;  // of the phase, 0 where it is not one of the height's boundaries
};
TCandidate FindCandidate(const TFolds& folds) {
    std::array<TPhase, HeightCount> phases;
    int strongest = 0;
    for (int h = 0; h < HeightCount; ++h) {
        phases[h] = FindPhase(folds, Heights[h]);
        if (phases[h].Z > phases[strongest].Z) strongest = h;
    }
    // Of the boundary rows of the 40-row cycle in that phase, the one that fits best.
    const int fit = Heights[strongest];
    const int anchor = BestResidue(folds.All, FoldRows, phases[strongest].Residue, fit);
    TCandidate c;
    c.Height = FindHeight(folds, fit, anchor);
    const int s = c.Height.ScanHeight;
    if (s == 0) return c;
    c.Phase = phases[IndexOf(s)];
    c.Z = (c.Phase.Residue - anchor) % s == 0 ? c.Phase.Z : 0;
    return c;
}

}  // namespace

TScanPattern DetectScanPattern(const TExtBitmap& image) {
    return DetectScanPattern(TImageScanRows(image));
}

TScanPattern DetectScanPattern(const TScanRows& rows) {
    const TRowContrast contrast = Measure(rows);
    if (contrast.Row.empty()) return {};
    const TCandidate c = FindCandidate(TFolds(contrast));
    const int s = c.Height.ScanHeight;
    if (s == 0) return {};
    const TOverlap overlap = MeasureOverlap(rows, s, c.Phase.Residue);
    const double x =
        std::min({PhaseMargin(c.Z, c.Phase.RequiredZ, overlap),
                  HeightMargin(rows, c.Height, c.Phase.Residue, overlap), overlap.Z / MinOverlapZ});
    TScanPattern found;
    found.Confidence = Confidence(x);
    if (x < 1) return found;
    found.Class = ClassWithHeight(s);
    found.Phase = PhaseOf(c.Phase.Residue, s);
    return found;
}

TPhaseFinding DetectPhase(const TExtBitmap& image, TResolution known) {
    return DetectPhase(TImageScanRows(image), known);
}

TPhaseFinding DetectPhase(const TScanRows& rows, TResolution known) {
    const std::optional<int> s = ScanHeight(known);
    if (!s)
        throw Exception("No scan pattern belongs to resolution class " +
                        std::string(ResolutionName(known)));
    const TRowContrast contrast = Measure(rows);
    if (contrast.Row.empty()) return {};
    const TPhase phase = FindPhase(TFolds(contrast), *s);
    const TOverlap overlap = MeasureOverlap(rows, *s, phase.Residue);
    const double x =
        std::min(PhaseMargin(phase.Z, phase.RequiredZ, overlap), overlap.Z / MinOverlapZ);
    TPhaseFinding found;
    found.Confidence = Confidence(x);
    if (x >= 1) found.Phase = PhaseOf(phase.Residue, *s);
    return found;
}

}  // namespace bowmend
