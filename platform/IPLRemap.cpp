// The remap of the image-library stand-in. Every result is the round-to-even of
// p0 + w * (p1 - p0). With 8-bit samples and a 32-bit float weight, double holds that
// value exactly whenever it is near a half, so this path and a long-double reference
// agree bit for bit.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Exceptions.h"
#include "IPL.h"

namespace bowmend {

namespace {

// What the row and pixel helpers share during one iplRemap call. It only refers to the images, and
// Channels has been checked to be 1 to 4 and equal in both.
struct TRemapJob {
    const TIplImage& Src;
    TIplImage& Dst;
    int Channels;
};

// Under the default rounding mode 2.5 becomes 2 and 3.5 becomes 4. The blends lie between 0 and
// 255 because their weights are below 1, so the cast cannot overflow.
inline std::uint8_t RoundSample(double v) { return static_cast<std::uint8_t>(std::nearbyint(v)); }

// The last row or column is inside, but nothing beyond it: with size 4, 3.0 passes and 3.25 does
// not. A NaN fails both comparisons and counts as outside.
inline bool InsideSpan(float p, int size) { return p >= 0.0f && p <= static_cast<float>(size - 1); }

// Does no bounds check; callers test the position first.
const std::uint8_t* SrcPixel(const TRemapJob& job, int x, int y) {
    return job.Src.ImageData + job.Src.WidthStep * static_cast<std::size_t>(y) +
           static_cast<std::size_t>(x) * job.Channels;
}

// Exact comparison is intended: a column even slightly off needs the general path. An empty row
// counts as identity.
bool IsIdentityRow(const float* xs, int count) {
    for (int c = 0; c < count; ++c)
        if (xs[c] != static_cast<float>(c)) return false;
    return true;
}

// Columns c0..c1-1 all read source rows yt and yt + 1 of their own column.
void BlendRun(const TRemapJob& job, const float* ys, int c0, int c1, int yt, std::uint8_t* out) {
    const int ch = job.Channels;
    const std::uint8_t* p0 = SrcPixel(job, c0, yt);
    std::uint8_t* d = out + static_cast<std::size_t>(c0) * ch;
    // If every position in the run is a whole row, the pixels are copied in one go. This also
    // covers the last source row, where InsideSpan admits only the whole number, so the code below
    // always has a row yt + 1 to read.
    bool allWhole = true;
    for (int c = c0; c < c1 && allWhole; ++c) allWhole = ys[c] == static_cast<float>(yt);
    if (allWhole) {
        std::memcpy(d, p0, static_cast<std::size_t>(c1 - c0) * ch);
        return;
    }
    const std::uint8_t* p1 = p0 + job.Src.WidthStep;
    for (int c = c0; c < c1; ++c) {
        // The fraction of a float is itself exactly a float, so the weight carries no rounding
        // error.
        const float w = ys[c] - static_cast<float>(yt);
        // Both p0 and d already start at column c0, so samples are counted from there.
        const int k0 = (c - c0) * ch;
        for (int k = k0; k < k0 + ch; ++k) {
            if (w == 0.0f)
                d[k] = p0[k];
            else
                d[k] = RoundSample(p0[k] + static_cast<double>(w) * (p1[k] - p0[k]));
        }
    }
}

// Identity column map: walk the row in runs of columns that share their source rows.
void RemapRowIdentity(const TRemapJob& job, const float* ys, int count, std::uint8_t* out) {
    const int h = job.Src.Height;
    int c = 0;
    while (c < count) {
        // Skipping the column leaves its destination pixel as it was.
        if (!InsideSpan(ys[c], h)) {
            ++c;
            continue;
        }
        // Truncation equals rounding down, as the position is not negative. Positions 2.25, 2.5
        // and 3.0 give one run of two columns on row 2, then a run of one on row 3.
        const int yt = static_cast<int>(ys[c]);
        int end = c + 1;
        while (end < count && InsideSpan(ys[end], h) && static_cast<int>(ys[end]) == yt) ++end;
        BlendRun(job, ys, c, end, yt, out);
        c = end;
    }
}

// One sample of column x blended between rows yt and yt + 1, unrounded.
double ColumnSample(const TRemapJob& job, int x, int yt, float wy, int k) {
    const std::uint8_t* p0 = SrcPixel(job, x, yt);
    // Beyond saving work, this keeps the last source row from reading a row below it.
    if (wy == 0.0f) return p0[k];
    const std::uint8_t* p1 = p0 + job.Src.WidthStep;
    return p0[k] + static_cast<double>(wy) * (p1[k] - p0[k]);
}

// Blends down the two neighbouring columns first, then across, and rounds only once at the end;
// rounding the column values as well could shift the result. With column values 10 and 13 and wx
// 0.5 the sum is 11.5, stored as 12. Both coordinates must have passed InsideSpan.
void RemapPixelLinear(const TRemapJob& job, float x, float y, std::uint8_t* d) {
    const int xt = static_cast<int>(x), yt = static_cast<int>(y);
    const float wx = x - static_cast<float>(xt), wy = y - static_cast<float>(yt);
    for (int k = 0; k < job.Channels; ++k) {
        const double q0 = ColumnSample(job, xt, yt, wy, k);
        // At the last column wx is 0, and column xt + 1 does not exist.
        const double q1 = wx == 0.0f ? q0 : ColumnSample(job, xt + 1, yt, wy, k);
        d[k] = RoundSample(q0 + static_cast<double>(wx) * (q1 - q0));
    }
}

void RemapPixelNearest(const TRemapJob& job, float x, float y, std::uint8_t* d) {
    const double xr = std::nearbyint(static_cast<double>(x));
    const double yr = std::nearbyint(static_cast<double>(y));
    // Written as a negated test so that NaN, which fails every comparison, also returns.
    if (!(xr >= 0 && xr < job.Src.Width && yr >= 0 && yr < job.Src.Height)) return;
    std::memcpy(d, SrcPixel(job, static_cast<int>(xr), static_cast<int>(yr)), job.Channels);
}

void RemapRowGeneral(const TRemapJob& job, const float* xs, const float* ys, int count,
                     std::uint8_t* out, bool linear) {
    // The bounds are tested here for linear sampling only; RemapPixelNearest tests its own after
    // rounding.
    for (int c = 0; c < count; ++c) {
        std::uint8_t* d = out + static_cast<std::size_t>(c) * job.Channels;
        if (!linear)
            RemapPixelNearest(job, xs[c], ys[c], d);
        else if (InsideSpan(xs[c], job.Src.Width) && InsideSpan(ys[c], job.Src.Height))
            RemapPixelLinear(job, xs[c], ys[c], d);
    }
}

// Wrong kinds of image throw, whereas missing pixel memory is left to iplRemap, which returns
// quietly.
void CheckRemapArguments(const TIplImage* src, const TIplImage* xMap, const TIplImage* yMap,
                         const TIplImage* dst) {
    if (src == nullptr || xMap == nullptr || yMap == nullptr || dst == nullptr)
        throw Exception("iplRemap: missing image");
    if (src->Depth != IplDepth8U || dst->Depth != IplDepth8U || src->Channels != dst->Channels ||
        src->Channels < 1 || src->Channels > 4)
        throw Exception("iplRemap: source and destination must be 8-bit with equal channels");
    if (xMap->Depth != IplDepth32F || yMap->Depth != IplDepth32F || xMap->Channels != 1 ||
        yMap->Channels != 1)
        throw Exception("iplRemap: maps must be one-channel 32-bit float images");
}

}  // namespace

// The destination needs pixels of its own, since rows are written while later ones may still read
// the source. Any interpolate value other than IplInterNearest selects linear.
void iplRemap(const TIplImage* src, const TIplImage* xMap, const TIplImage* yMap, TIplImage* dst,
              int interpolate) {
    CheckRemapArguments(src, xMap, yMap, dst);
    if (src->ImageData == nullptr || dst->ImageData == nullptr || xMap->ImageData == nullptr ||
        yMap->ImageData == nullptr || src->Width <= 0 || src->Height <= 0)
        return;
    const TRemapJob job{*src, *dst, src->Channels};
    // Only the area common to the destination and both maps is visited; destination pixels beyond
    // it keep their values.
    const int rows = std::min({dst->Height, xMap->Height, yMap->Height});
    const int cols = std::min({dst->Width, xMap->Width, yMap->Width});
    const bool linear = interpolate != IplInterNearest;
    for (int r = 0; r < rows; ++r) {
        const float* xs = &MapSample(*xMap, 0, r);
        const float* ys = &MapSample(*yMap, 0, r);
        std::uint8_t* out = dst->ImageData + dst->WidthStep * static_cast<std::size_t>(r);
        // The identity path checks rows but not columns, so it is allowed only when every column
        // exists in the source. The min keeps the comparison within that width.
        if (linear && IsIdentityRow(xs, std::min(cols, src->Width)) && cols <= src->Width)
            RemapRowIdentity(job, ys, cols, out);
        else
            RemapRowGeneral(job, xs, ys, cols, out, linear);
    }
}

}  // namespace bowmend
