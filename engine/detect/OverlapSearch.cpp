/*
 * Glances at each residue of one scan height in turn, keeping every result so that the best can be
 * weighed against the runner-up.
 */
#include "OverlapSearch.h"

#include <algorithm>

#include "ScanOverlap.h"

namespace bowmend {

double TOverlapSearch::Second() const {
    double most = 0;
    for (int r = 0; r < ScanHeight; ++r)
        if (r != Residue) most = std::max(most, At[r].Z);
    return most;
}

TOverlapSearch SearchOverlap(const TScanRows& rows, int s) {
    TOverlapSearch search;
    search.ScanHeight = s;
    for (int r = 0; r < s; ++r) {
        search.At.push_back(GlanceAtOverlap(rows, s, r));
        // Best() reads At[Residue], so the push comes first; on a tie the lower residue stays.
        if (search.At[r].Z > search.Best().Z) search.Residue = r;
    }
    return search;
}

}  // namespace bowmend
