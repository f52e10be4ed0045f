#include "ScanDetection.h"

#include <algorithm>
#include <cmath>

#include "Exceptions.h"
#include "Resolution.h"
#include "RowContrast.h"
#include "RowJumps.h"
#include "ScanEvidence.h"

namespace bowmend {

namespace {

// Held-out evidence, in standard errors, that scans of the height found are there at all.
constexpr double MinPatternZ = 5;
// How far the best scan height must beat the next best, in standard errors.
constexpr double MinHeightZ = 3;
// The evidence at which confidence reaches one half.
constexpr double HalfConfidenceZ = 2;

double Confidence(double z) {
    return z > 0 ? z * z / (z * z + HalfConfidenceZ * HalfConfidenceZ) : 0;
}

// Jumps with y % s == residue lie between a scan's last row and the next one's first.
int PhaseOf(int residue, int s) { return ((-residue - 1) % s + s) % s; }

std::optional<TScanClass> ClassOf(int s) {
    for (TScanClass c = 0; c < ScanClassCount; ++c)
        if (ScanHeight(c) == s) return c;
    return std::nullopt;
}

TRowContrast Measure(const TExtBitmap& image) { return MeasureRowContrast(MeasureRowJumps(image)); }

// Scans of height s at their best phase, all their boundary rows fitted together; the
// evidence is 0 unless both halves and all rows agree on the phase.
struct TPhaseEvidence {
    double Z = 0;
    int Residue = 0;
};
TPhaseEvidence PhaseEvidence(const TRowContrast& contrast, int s) {
    const TScanEvidence e = GatherEvidence(contrast, s, s, true);
    const bool agree = e.HalfResidue[0] == e.Residue && e.HalfResidue[1] == e.Residue;
    if (!e.Cells.Usable || !agree) return {0, e.Residue};
    return {TestCells(e.Cells, 0, s).Z(), e.Residue};
}

// The scan height that best explains which cells of the cycle end scans, and by how
// much it beats the next best; rows scored with the signature of height fit.
struct THeight {
    int ScanHeight = 0;  // 0: too few rows to tell
    double Z = 0;
    int Residue = 0;  // y % 40 of a boundary
};
THeight CompareHeights(const TRowContrast& contrast, int fit) {
    const TScanEvidence e = GatherEvidence(contrast, fit, FoldRows, false);
    THeight h;
    if (!e.Cells.Usable) return h;
    double best = -HUGE_VAL, second = -HUGE_VAL;
    for (int s : {40, 20, 10, 5}) {
        const double l = ScanLikelihood(e.Cells, s);
        if (l > best)
            second = best, best = l, h.ScanHeight = s;
        else if (l > second)
            second = l;
    }
    h.Z = std::sqrt(2 * (best - second));
    h.Residue = e.Residue;
    return h;
}

// First with the signature of the boundary row alone, then with that of all the
// boundaries of the height found, until the answer holds.
THeight FindHeight(const TRowContrast& contrast) {
    int fit = FoldRows;
    for (int round = 0; round < 3; ++round) {
        const THeight h = CompareHeights(contrast, fit);
        if (h.ScanHeight == 0 || h.ScanHeight == fit) return h;
        fit = h.ScanHeight;
    }
    return {};
}

}  // namespace

TScanPattern DetectScanPattern(const TExtBitmap& image) {
    const TRowContrast contrast = Measure(image);
    if (contrast.Row.empty()) return {};
    const THeight height = FindHeight(contrast);
    const int s = height.ScanHeight;
    if (s == 0) return {};
    const TPhaseEvidence phase = PhaseEvidence(contrast, s);
    const double z = (phase.Residue - height.Residue) % s == 0 ? phase.Z : 0;
    TScanPattern found;
    found.Confidence = Confidence(z) * Confidence(height.Z);
    if (z < MinPatternZ || height.Z < MinHeightZ) return found;
    found.Class = ClassOf(s);
    found.Phase = PhaseOf(phase.Residue, s);
    return found;
}

TPhaseFinding DetectPhase(const TExtBitmap& image, TScanClass known) {
    const std::optional<int> s = ScanHeight(known);
    if (!s) throw Exception("No scan pattern belongs to resolution class " + std::to_string(known));
    const TRowContrast contrast = Measure(image);
    if (contrast.Row.empty()) return {};
    const TPhaseEvidence phase = PhaseEvidence(contrast, *s);
    TPhaseFinding found;
    found.Confidence = Confidence(phase.Z);
    if (phase.Z >= MinPatternZ) found.Phase = PhaseOf(phase.Residue, *s);
    return found;
}

}  // namespace bowmend
