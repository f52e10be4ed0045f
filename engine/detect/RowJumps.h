#pragma once
// What scan boundaries leave in the pixels: how little a row looks like the next one,
// in each of a few bins of columns across the width. A row's likeness to the next is
// the correlation of their brightness over the bin's columns, so neither a detector's
// gain nor its offset (striping) changes it. Large images are measured on windows of
// consecutive rows spread down the image.

#include <vector>

#include "ScanRows.h"
#include "raster/image/ExtBitmap.h"

namespace bowmend {

struct TRowJumps {
    // Jumps between rows FirstRow + i and FirstRow + i + 1 for i < Count; their values
    // start at entry Offset of Jump.
    struct TWindow {
        int FirstRow, Count, Offset;
    };
    int Bins = 0;  // bins of columns, left to right, of equal width
    std::vector<TWindow> Windows;
    // Per jump, one value per bin: 1 - the correlation of the two rows (0 alike, 1
    // unrelated), and the smaller of the two rows' brightness variances, in squared
    // levels of blue + green + red (three times the grey level for 8-bit images).
    std::vector<float> Jump;
    std::vector<float> Texture;

    std::size_t Index(const TWindow& window, int i) const {
        return static_cast<std::size_t>(window.Offset + i) * Bins;
    }
};

// 8, 24 and 32-bit images (for 32 bits the colour bytes). Reads only the rows
// DetectionRows lists.
TRowJumps MeasureRowJumps(const TScanRows& rows, int threads = 0);

}  // namespace bowmend
