#pragma once
// What the overlap of neighbouring scans shows, shared by its measure and its judgement.

#include <array>

namespace bowmend {

// Held-out evidence, in standard errors, that the first rows of scans of height s (their
// boundary jumps at y % s == residue) repeat rows above them by offsets that change
// across the width, against one offset for every column: over all boundaries, and over
// every other one (from the first, and from the second).
struct TOverlap {
    double Z = 0;
    std::array<double, 2> Alternate{};
};

}  // namespace bowmend
