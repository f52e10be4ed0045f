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

TBandWalk::TBandWalk(int height, int scanHeight, int phase, bool full, TLastBand last,
                     TImagePart part)
    : FHeight(part.WholeHeight(height)),
      FScanHeight(scanHeight),
      FPhase(phase),
      FFull(full),
      FTop(part.Top),
      FRows(height),
      FBandCount((FHeight + scanHeight - 1) / scanHeight + 1) {
    const auto inside = [&](int k) {
        return Inside(k * FScanHeight - FPhase, FScanHeight, FHeight, last);
    };
    while (FTreatedFirst <= FBandCount && !inside(FTreatedFirst)) ++FTreatedFirst;
    FTreatedEnd = FTreatedFirst;
    while (FTreatedEnd <= FBandCount && inside(FTreatedEnd)) ++FTreatedEnd;
    FFirst = FTreatedFirst;
    while (FFirst < FTreatedEnd && !Held(FFirst)) ++FFirst;
    FEnd = FFirst;
    while (FEnd < FTreatedEnd && Held(FEnd)) ++FEnd;
}

// Rows above the image read as its top row, or as blank; no treated band reads below it.
bool TBandWalk::Held(int k) const {
    const int v = k * FScanHeight - FPhase;
    const int first = std::clamp(v, 0, FHeight - 1);
    const int last = std::clamp(v + FScanHeight, 0, FHeight - 1);
    return first >= FTop && last < FTop + FRows;
}

bool TBandWalk::Corrected(int k) const {
    return Admitted(k) && (FFull || std::abs(k - FBandCount / 2) <= PreviewBandRadius);
}

int TBandWalk::CoveredTop() const {
    if (FTreatedEnd <= FTreatedFirst) return 0;
    return std::max(FTreatedFirst * FScanHeight - FPhase, 0) - FTop;
}

int TBandWalk::CoveredBottom() const {
    if (FTreatedEnd <= FTreatedFirst) return 0;
    return std::min((FTreatedEnd - 1) * FScanHeight - FPhase + FScanHeight, FHeight) - FTop;
}

}  // namespace bowmend
