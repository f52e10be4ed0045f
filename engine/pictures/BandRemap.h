#pragma once
// The fast way to correct one band: straight from the source rows into the result,
// in exact integer arithmetic, with the same bytes as the strip-by-strip way through
// the library (drawing into a strip, remapping it, drawing it back).

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/BandPlan.h"
#include "raster/image/ExtBitmap.h"

namespace bowmend {

class TBandRemapper {
public:
    // Works out the runs and weights of every band row from the bow-tie model, on up to
    // `threads` threads (0: one per core), for sources of this width and format (8-bit
    // through palette, or 24-bit); nearest: from the nearer of the two rows.
    TBandRemapper(int scanHeight, int width, TPixelFormat format, const TPalette& palette,
                  int threads, bool nearest = false);
    TBandRemapper(int scanHeight, const TExtBitmap& source, int threads, bool nearest = false)
        : TBandRemapper(scanHeight, source.Width(), source.PixelFormat(), source.Palette(), threads,
                        nearest) {}

    // Whether this way gives the same result as the strip way for these images.
    static bool Handles(const TExtBitmap& source, const TExtBitmap& dest);

    int ScanHeight() const { return FPlan.ScanHeight(); }
    int Width() const { return FWidth; }

    // One band that begins at source row v, wherever its rows are kept.
    struct TBand {
        // Source rows v .. v + s; none for a row above the image, which reads as white.
        std::vector<const std::uint8_t*> In;
        // 24-bit result rows v .. v + s - 1; none for a row above the image.
        std::vector<std::uint8_t*> Out;
    };
    void RemapBands(const std::vector<TBand>& bands) const;

    // The corrected bands that begin at these source rows v, into dest rows v .. v + s - 1.
    void RemapBands(const std::vector<int>& starts, const TExtBitmap& source,
                    TExtBitmap& dest) const;
    // What a band outside a preview's window shows, into its result rows.
    void WhiteBand(const TBand& band) const;
    void WhiteBand(int v, TExtBitmap& dest) const;

private:
    void ScaleRow(int i);
    const std::int32_t* Scaled(int i) const {
        return FScaled.get() + static_cast<std::size_t>(i) * FWidth;
    }
    // A band's source rows, each as one grey or colour row.
    std::vector<const std::uint8_t*> BandRows(const TBand& band,
                                              std::vector<std::vector<std::uint8_t>>& grey) const;
    TBand BandOf(int v, const TExtBitmap& source, TExtBitmap& dest) const;
    void RemapRow(int i, const std::vector<const std::uint8_t*>& rows, std::uint8_t* out) const;

    int FWidth;
    int FBytes;  // per source pixel: 1 or 3
    bool FNearest;
    // Strips this wide go pixel by pixel, which leaves a pixel alone when the row below
    // its source row lies outside the strip; it keeps the blank strip's white. Not so
    // when the rows are nearest rows, which that path takes without a row below.
    bool FPixelByPixel;
    TBandPlan FPlan;
    std::vector<std::vector<int>> FKeptWhite;  // per band row
    // Per band row, one weight per pixel in 2^-23 units (0 where the plan's weight is
    // inexact); left unset until the rows are scaled, so the threads that scale them
    // take the first touches.
    std::unique_ptr<std::int32_t[]> FScaled;
    std::vector<std::uint8_t> FGreyOf;  // grey level of each 8-bit index
    bool FGreyIdentity = true;
    std::vector<std::uint8_t> FWhite;
};

}  // namespace bowmend
