#include "ScanDetection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "OverlapSearch.h"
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
// Found by the overlap alone, the best of many phases, it must stand out this far, and at
// its phase this many times as far as at any other.
constexpr double MinSearchZ = 2 * StrongOverlapZ;
constexpr double MinSearchLead = 2;
// Divides by a Z that may be 0.
constexpr double MinZ = 1e-9;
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

// Per height, the phase the row jumps point to, with its evidence.
using TPhases = std::array<TPhase, HeightCount>;
TPhases FindPhases(const TFolds& folds) {
    TPhases phases;
    for (int h = 0; h < HeightCount; ++h) phases[h] = FindPhase(folds, Heights[h]);
    return phases;
}

// The scan height and phase the row jumps point to, with their evidence.
struct TCandidate {
    THeight Height;
    TPhase Phase;
    double Z = 0;  // of the phase, 0 where it is not one of the height's boundaries
};
TCandidate FindCandidate(const TFolds& folds, const TPhases& phases) {
    int strongest = 0;
    for (int h = 1; h < HeightCount; ++h)
        if (phases[h].Z > phases[strongest].Z) strongest = h;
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

// The scans the row jumps point to, where the overlap confirms them.
TScanPattern FindByJumps(const TScanRows& rows, const TFolds& folds, const TPhases& phases) {
    const TCandidate c = FindCandidate(folds, phases);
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

// How far the overlap of scans of the search's height clears what a finding by the
// overlap alone needs: measured at the phase the row jumps point to, it shows there most,
// and nowhere else half as much. Taller scans would show it at two phases (every other of
// their boundaries is none), shorter ones at every other boundary only.
double SearchMargin(const TScanRows& rows, const TOverlapSearch& search, int residue,
                    const TOverlap& at) {
    const int s = search.ScanHeight;
    if (search.Residue != residue) return 0;
    double x = std::min(at.Z / MinSearchZ,
                        search.Best().Z / (MinSearchLead * std::max(search.Second(), MinZ)));
    if (s < Heights[0]) x = std::min(x, std::min(at.Alternate[0], at.Alternate[1]) / MinAlternateZ);
    if (s % 2 == 0)
        x = std::min(
            x, MaxHalfwayZ / std::max(MeasureOverlap(rows, s, (residue + s / 2) % s).Z, MinZ));
    return x;
}

// The searches of each height, made when first needed: they read the rows many times.
class TSearches {
public:
    explicit TSearches(const TScanRows& rows) : FRows(rows) {}
    const TOverlapSearch& Of(int h) {
        if (!FSearches[h]) FSearches[h] = SearchOverlap(FRows, Heights[h]);
        return *FSearches[h];
    }

private:
    const TScanRows& FRows;
    std::array<std::optional<TOverlapSearch>, HeightCount> FSearches;
};

// Where taller scans show an overlap, it lies on boundaries of the scans of height h.
bool TallerAgree(TSearches& searches, int h, int residue) {
    for (int t = 0; t < h; ++t) {
        const TOverlapSearch& taller = searches.Of(t);
        if (taller.Best().Z >= MinOverlapZ && taller.Residue % Heights[h] != residue) return false;
    }
    return true;
}

// Scans found by the overlap alone, where the row jumps are too faint or too few: only
// heights whose overlap shows clearly at the phase the jumps point to are searched.
struct TOverlapFinding {
    int ScanHeight = 0;
    int Residue = 0;
    double X = 0;  // the evidence over the line
};
TOverlapFinding FindByOverlap(const TScanRows& rows, const TPhases& phases) {
    TSearches searches(rows);
    TOverlapFinding found;
    for (int h = 0; h < HeightCount; ++h) {
        const int residue = phases[h].Residue;
        // Most pictures end here, at a quarter of the cost of measuring.
        if (GlanceAtOverlap(rows, Heights[h], residue).Z < MinOverlapZ) continue;
        const TOverlap at = MeasureOverlap(rows, Heights[h], residue);
        if (at.Z < MinSearchZ) continue;
        double x = SearchMargin(rows, searches.Of(h), residue, at);
        if (x >= 1 && !TallerAgree(searches, h, residue)) x = 0;
        if (x > found.X) found = {Heights[h], residue, x};
    }
    return found;
}

}  // namespace

TScanPattern DetectScanPattern(const TExtBitmap& image) {
    return DetectScanPattern(TImageScanRows(image));
}

TScanPattern DetectScanPattern(const TScanRows& rows) {
    const TRowContrast contrast = Measure(rows);
    if (contrast.Row.empty()) return {};
    const TFolds folds(contrast);
    const TPhases phases = FindPhases(folds);
    TScanPattern found = FindByJumps(rows, folds, phases);
    if (found.Class) return found;
    const TOverlapFinding overlap = FindByOverlap(rows, phases);
    found.Confidence = std::max(found.Confidence, Confidence(overlap.X));
    if (overlap.X < 1) return found;
    found.Class = ClassWithHeight(overlap.ScanHeight);
    found.Phase = PhaseOf(overlap.Residue, overlap.ScanHeight);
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
    if (x >= 1) {
        found.Phase = PhaseOf(phase.Residue, *s);
        return found;
    }
    if (overlap.Z < MinSearchZ) return found;
    const double searched = SearchMargin(rows, SearchOverlap(rows, *s), phase.Residue, overlap);
    found.Confidence = std::max(found.Confidence, Confidence(searched));
    if (searched >= 1) found.Phase = PhaseOf(phase.Residue, *s);
    return found;
}

}  // namespace bowmend
