#pragma once
// How the first rows of scans match the rows above their boundaries, per boundary, bin
// of columns and offset, and the held-out judgement of whether the best offset changes
// across the width.

#include <cstddef>
#include <vector>

#include "OverlapEvidence.h"

namespace bowmend {

struct TOverlapLevels {
    TOverlapLevels(int bins, int offsets, int count)
        : Bins(bins),
          Offsets(offsets),
          Count(count),
          Level(static_cast<std::size_t>(bins) * offsets * count),
          Texture(static_cast<std::size_t>(bins) * count) {}

    int Bins, Offsets, Count;  // count: boundaries
    // Per boundary j, bin b and offset m: the log decorrelation of the first rows of the
    // scan below with the rows m rows higher in the scan above.
    std::vector<float> Level;
    // Per boundary and bin: the smaller brightness variance of the rows at the boundary.
    std::vector<float> Texture;

    std::size_t Cell(int j, int b) const { return static_cast<std::size_t>(j) * Bins + b; }
    const float* At(int j, int b) const { return &Level[Cell(j, b) * Offsets]; }
};

// Each boundary is judged by the offsets the others choose: one for all bins, and per bin
// its own where they show it clearly closer. Fewer than 3 boundaries give no evidence.
TOverlap JudgeOverlap(const TOverlapLevels& levels);

}  // namespace bowmend
