#pragma once
// Reduced copies of a bitmap for showing it below full size. Level k is 2^k times
// smaller each way, each pixel the mean of the 2^k x 2^k block it stands for. A level is
// made when a paint first needs it after a change and kept until the next change, so no
// paint ever scales the whole picture. Level 1 holds a quarter of the pixels, level 3 a
// sixty-fourth; grey pictures keep one byte a pixel, every other picture three.

#include <QImage>
#include <cstddef>
#include <vector>

#include "raster/image/ExtBitmap.h"

namespace bowmend {

class TViewPyramid {
public:
    // Forgets every level; the next Level rebuilds from the bitmap.
    void Invalidate() { FLevels.clear(); }
    // Level k >= 1 of bitmap. Null when the bitmap is empty or the memory for the level
    // cannot be had.
    const QImage& Level(const TExtBitmap& bitmap, int k);
    // The memory the levels made so far take.
    std::size_t Bytes() const;

private:
    std::vector<QImage> FLevels;  // FLevels[0] is level 1
};

// The level to draw from at zoom: the smallest one still at least as large as the view,
// so that smooth scaling never has to shrink it to less than half. 0 is the bitmap.
int PyramidLevelFor(double zoom);

}  // namespace bowmend
