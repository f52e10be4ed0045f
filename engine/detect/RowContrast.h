#pragma once
// How much each row jump stands out from the 40 jumps around it, per column bin, with the
// weight of the picture behind it. A scan boundary stands out (or, where neighbouring
// scans happen to meet edge to edge, sinks) the same way in every cycle of scans;
// weather and ground do not repeat like that.

#include <vector>

#include "RowJumps.h"

namespace bowmend {

struct TRowContrast {
    int Bins = 0;
    std::vector<int> Row;  // jump between rows Row[i] and Row[i] + 1
    // Per jump, one value per bin: its log decorrelation less the mean of those around
    // it, and a weight from 0 (featureless picture) towards 1.
    std::vector<float> Contrast;
    std::vector<float> Weight;

    std::size_t Index(std::size_t jump, int bin) const { return jump * Bins + bin; }
};

TRowContrast MeasureRowContrast(const TRowJumps& jumps);

}  // namespace bowmend
