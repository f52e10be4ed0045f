/*
 * Corrects scan bands by blending, for each output pixel, two neighbouring source rows in the same
 * column. The constructor turns the plan's weights into integers once; the remapping methods are
 * const and only read these tables. For each band, BandOf looks up the row pointers, BandRows
 * replaces absent rows by white and palette rows by grey levels, and RemapRow makes the output
 * rows. A palette source is blended as one grey byte per pixel, which is then written three times
 * into the 24-bit result.
 */
#include "BandRemap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "BandKernel.h"
#include "StripRemap.h"
#include "engine/core/ExactWeights.h"
#include "engine/core/Parallel.h"
#include "raster/image/ColourConversion.h"

namespace bowmend {

namespace {

// For weights that 2^-23 units cannot carry. In the default rounding mode nearbyint takes halves
// to even, as the integer kernels do.
std::uint8_t BlendInexact(std::uint8_t p0, std::uint8_t p1, float w) {
    return static_cast<std::uint8_t>(std::nearbyint(p0 + static_cast<double>(w) * (p1 - p0)));
}

}  // namespace

bool TBandRemapper::Handles(const TExtBitmap& source, const TExtBitmap& dest) {
    const auto format = source.PixelFormat();
    const bool bandFormat = format == TPixelFormat::pf8bit || format == TPixelFormat::pf24bit;
    return bandFormat && dest.PixelFormat() == TPixelFormat::pf24bit &&
           dest.Width() == source.Width() && source.Width() >= 2;
}

TBandRemapper::TBandRemapper(int scanHeight, int width, TPixelFormat format,
                             const TPalette& palette, int threads, bool nearest)
    : FWidth(width),
      FBytes(format == TPixelFormat::pf8bit ? 1 : 3),
      FNearest(nearest),
      FPixelByPixel(!nearest && FBytes == 3 && FWidth > LibraryRemapMaxWidth),
      FPlan(width, scanHeight, nearest, threads),
      FKeptWhite(scanHeight),
      FScaled(std::make_unique_for_overwrite<std::int32_t[]>(static_cast<std::size_t>(FWidth) *
                                                             scanHeight)) {
    // Each call writes only row i of FScaled and the list FKeptWhite[i], which already exists, so
    // the threads need no lock.
    ParallelFor(0, scanHeight, threads, [&](int lo, int hi) {
        for (int i = lo; i < hi; ++i) ScaleRow(i);
    });
    if (FBytes == 1) {
        FGreyOf.resize(256);
        // Inside this block the name nearest means this index search and hides the constructor's
        // flag.
        TNearestIndex nearest(GreyRamp());
        for (int k = 0; k < 256; ++k) {
            const std::uint8_t index = static_cast<std::uint8_t>(k);
            FGreyOf[k] = nearest(PixelColour(&index, 0, TPixelFormat::pf8bit, palette));
            // One index that maps to another level is enough to clear the flag. While it holds,
            // BandRows can hand out the source rows themselves without a copy.
            FGreyIdentity = FGreyIdentity && FGreyOf[k] == k;
        }
    }
    // Three bytes per pixel serve both formats; a grey row uses only the first third.
    FWhite.assign(static_cast<std::size_t>(FWidth) * 3, 255);
}

// Only the band's last row can reach y = s - 1, whose row below is row s.
void TBandRemapper::ScaleRow(int i) {
    const float* weights = FPlan.Weights(i);
    std::int32_t* scaled = FScaled.get() + static_cast<std::size_t>(i) * FWidth;
    // ScaledWeight is negative for a weight it cannot carry. Zero keeps the kernel within its
    // range and makes it write the upper row's byte, which RemapRow replaces afterwards.
    for (int c = 0; c < FWidth; ++c) scaled[c] = std::max(ScaledWeight(weights[c]), 0);
    if (!FPixelByPixel) return;
    for (const TBandPlan::TRun& run : FPlan.Runs(i))
        if (run.SourceRow + 1 >= ScanHeight())
            for (int c = run.First; c < run.Last; ++c) FKeptWhite[i].push_back(c);
}

// Rows above the image read as white, as the untouched rows of a blank strip do.
// Row s lies below the band and is read only with weight 0.
std::vector<const std::uint8_t*> TBandRemapper::BandRows(
    const TBand& band, std::vector<std::vector<std::uint8_t>>& grey) const {
    // The pointers returned may lead into grey, so the caller has to keep grey alive and unchanged
    // for as long as it uses the rows.
    const int s = ScanHeight();
    std::vector<const std::uint8_t*> rows(s + 1);
    grey.resize(FGreyIdentity ? 0 : s + 1);
    for (int yt = 0; yt <= s; ++yt) {
        rows[yt] = band.In[yt] != nullptr ? band.In[yt] : FWhite.data();
        if (FBytes == 3 || FGreyIdentity || band.In[yt] == nullptr) continue;
        grey[yt].resize(FWidth);
        for (int x = 0; x < FWidth; ++x) grey[yt][x] = FGreyOf[rows[yt][x]];
        rows[yt] = grey[yt].data();
    }
    return rows;
}

TBandRemapper::TBand TBandRemapper::BandOf(int v, const TExtBitmap& source,
                                           TExtBitmap& dest) const {
    // Pointers start as null and stay so for rows outside the image. With v = -3, In[0] to In[2]
    // are null and In[3] is source row 0; rows past the bottom are treated alike.
    const int s = ScanHeight();
    TBand band{std::vector<const std::uint8_t*>(s + 1), std::vector<std::uint8_t*>(s)};
    for (int yt = 0; yt <= s; ++yt) {
        const int row = v + yt;
        if (row >= 0 && row < source.Height()) band.In[yt] = source.ScanLine(row);
        if (yt < s && row >= 0 && row < dest.Height()) band.Out[yt] = dest.ScanLine(row);
    }
    return band;
}

void TBandRemapper::RemapRow(int i, const std::vector<const std::uint8_t*>& rows,
                             std::uint8_t* out) const {
    const std::int32_t* scaled = Scaled(i);
    for (const TBandPlan::TRun& run : FPlan.Runs(i)) {
        const std::size_t at = static_cast<std::size_t>(run.First) * FBytes;
        // SourceRow + 1 may be as high as s, which is why BandRows supplies s + 1 rows for a band
        // of s.
        BlendPixels(rows[run.SourceRow] + at, rows[run.SourceRow + 1] + at, scaled + run.First,
                    out + at, run.Last - run.First, FBytes);
    }
    const float* weights = FPlan.Weights(i);
    for (const TBandPlan::TInexact& e : FPlan.Inexact(i))
        for (int k = 0; k < FBytes; ++k) {
            const std::size_t at = static_cast<std::size_t>(e.Column) * FBytes + k;
            out[at] =
                BlendInexact(rows[e.SourceRow][at], rows[e.SourceRow + 1][at], weights[e.Column]);
        }
    // Has to come last: these columns lie in runs blended above, and the white must replace what
    // was written there.
    for (int c : FKeptWhite[i])
        std::memset(out + static_cast<std::size_t>(c) * FBytes, 255, FBytes);
}

// Band after band: a band's source rows stay in the processor's cache while its rows
// are made, each read from memory once; the weights of every row come from cache.
void TBandRemapper::RemapBands(const std::vector<TBand>& bands) const {
    // Sized for all bands beforehand, because the row pointers collected below lead into these
    // buffers.
    std::vector<std::vector<std::vector<std::uint8_t>>> grey(bands.size());
    std::vector<std::vector<const std::uint8_t*>> rows;
    for (std::size_t b = 0; b < bands.size(); ++b) rows.push_back(BandRows(bands[b], grey[b]));
    // One grey line is enough, since each row is spread into its result before the next is made.
    std::vector<std::uint8_t> line(FBytes == 1 ? FWidth : 0);
    for (std::size_t b = 0; b < bands.size(); ++b)
        for (int i = 0; i < ScanHeight(); ++i) {
            std::uint8_t* out = bands[b].Out[i];
            if (out == nullptr) continue;
            if (FBytes == 3) {
                RemapRow(i, rows[b], out);
                continue;
            }
            RemapRow(i, rows[b], line.data());
            for (int x = 0; x < FWidth; ++x) std::memset(out + 3 * x, line[x], 3);
        }
}

void TBandRemapper::RemapBands(const std::vector<int>& starts, const TExtBitmap& source,
                               TExtBitmap& dest) const {
    std::vector<TBand> bands;
    for (int v : starts) bands.push_back(BandOf(v, source, dest));
    RemapBands(bands);
}

void TBandRemapper::WhiteBand(const TBand& band) const {
    for (std::uint8_t* out : band.Out)
        if (out != nullptr) std::memset(out, 255, 3 * std::size_t(FWidth));
}

void TBandRemapper::WhiteBand(int v, TExtBitmap& dest) const {
    // The source rows can all be null here, because whitening looks only at Out.
    const std::vector<const std::uint8_t*> none(ScanHeight() + 1);
    TBand band{none, std::vector<std::uint8_t*>(ScanHeight())};
    for (int i = 0; i < ScanHeight(); ++i)
        if (v + i >= 0 && v + i < dest.Height()) band.Out[i] = dest.ScanLine(v + i);
    WhiteBand(band);
}

}  // namespace bowmend
