#pragma once
// A run over some rows of a taller image, as a chunk of a Dask array is corrected: the
// source holds the image's rows Top onwards, and the bands, the rows they cover, a
// preview's window and the dark-row repair are those of the whole image.

namespace bowmend {

struct TImagePart {
    int Top = 0;
    int Height = 0;  // of the whole image; 0: the source is the whole image

    // rows: the source's own height.
    int WholeHeight(int rows) const { return Height > 0 ? Height : rows; }
    bool HoldsBottom(int rows) const { return Top + rows >= WholeHeight(rows); }
};

}  // namespace bowmend
