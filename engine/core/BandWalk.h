#pragma once
// Where the scan bands of an image lie: band k begins at source row k * s - phase, and
// the walk makes passes k = 0 .. BandCount(). A band is treated when its rows lie far
// enough inside the image; a preview corrects only the middle ones. Every run, whole
// or row by row, pictures or samples, walks the bands through this one type. A run
// over a part of the image walks the whole image's bands whose rows the part holds.

#include "ImagePart.h"

namespace bowmend {

// A preview corrects the middle band and this many bands on either side of it.
inline constexpr int PreviewBandRadius = 4;

// Which bands at the bottom are treated. A band reads the row below its last one (with
// weight 0), so pictures need that row inside the image; science samples take every
// band whose own rows are inside it.
enum class TLastBand { RowBelowInside, RowsInside };

class TBandWalk {
public:
    // height: the rows the run has, which are the part's of the whole image.
    TBandWalk(int height, int scanHeight, int phase, bool full,
              TLastBand last = TLastBand::RowBelowInside, TImagePart part = {});

    int ScanHeight() const { return FScanHeight; }
    // The last pass; progress runs from 0 to this.
    int BandCount() const { return FBandCount; }
    // Rows are counted in the rows the run has.
    int Start(int k) const { return k * FScanHeight - FPhase - FTop; }
    // Treated, and every row it reads held by the run.
    bool Admitted(int k) const { return k >= FFirst && k < FEnd; }
    // Admitted and corrected; an admitted band outside a preview's window is not.
    bool Corrected(int k) const;
    // The admitted bands are FirstAdmitted() .. EndAdmitted() - 1, one after another.
    int FirstAdmitted() const { return FFirst; }
    int EndAdmitted() const { return FEnd; }
    // The rows the treated bands of the whole image cover, [CoveredTop(),
    // CoveredBottom()), which on a part may lie beyond its rows; empty when none is.
    int CoveredTop() const;
    int CoveredBottom() const;

private:
    bool Held(int k) const;

    int FHeight, FScanHeight, FPhase;
    bool FFull;
    int FTop, FRows;  // the rows the run has
    int FBandCount;
    int FTreatedFirst = 0, FTreatedEnd = 0;
    int FFirst = 0, FEnd = 0;
};

}  // namespace bowmend
