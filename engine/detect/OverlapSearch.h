#pragma once
// A glance at the overlap of neighbouring scans at every phase of one scan height. Where the
// row jumps cannot tell the scans apart (too few rows of ground, or cloud without
// texture), the overlap alone can: it shows at the boundaries of the real scans only.

#include <vector>

#include "OverlapEvidence.h"
#include "ScanRows.h"

namespace bowmend {

struct TOverlapSearch {
    int ScanHeight = 0;
    int Residue = 0;           // y % s of the boundary jumps where the overlap shows most
    std::vector<TOverlap> At;  // per residue, each a glance (see GlanceAtOverlap)
    const TOverlap& Best() const { return At[Residue]; }
    // The most any other residue shows.
    double Second() const;
};

TOverlapSearch SearchOverlap(const TScanRows& rows, int s);

}  // namespace bowmend
