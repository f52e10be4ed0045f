#include "BandWalk.h"

#include <algorithm>
#include <cstdlib>

namespace bowmend {

namespace {

// The top band may begin up to half a scan above the image: those rows read as blank.
bool Inside(int v, int s, int height, TLastBand last) {
    const int below = last == TLastBand::RowBelowInside ? v + s : v + s - 1;
    return v >= (-s) / 2 && below < height;
}

}  // namespace

TBandWalk::TBandWalk(int height, int scanHeight, int phase, bool full, TLastBand last)
    : FHeight(height),
      FScanHeight(scanHeight),
      FPhase(phase),
      FFull(full),
      FBandCount((height + scanHeight - 1) / scanHeight + 1) {
    while (FFirst <= FBandCount && !Inside(Start(FFirst), FScanHeight, FHeight, last)) ++FFirst;
    FEnd = FFirst;
    while (FEnd <= FBandCount && Inside(Start(FEnd), FScanHeight, FHeight, last)) ++FEnd;
}

bool TBandWalk::Corrected(int k) const {
    return Admitted(k) && (FFull || std::abs(k - FBandCount / 2) <= PreviewBandRadius);
}

int TBandWalk::CoveredTop() const { return FEnd > FFirst ? std::max(Start(FFirst), 0) : 0; }

int TBandWalk::CoveredBottom() const {
    return FEnd > FFirst ? std::min(Start(FEnd - 1) + FScanHeight, FHeight) : 0;
}

}  // namespace bowmend
