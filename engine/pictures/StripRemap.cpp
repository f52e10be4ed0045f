/*
 * Fills a corrected strip by looking up, for each of its pixels, the source position held in the
 * remap table. RemapStrip picks one of two paths: the image library, working on temporary images
 * that TIplHandle frees, or a loop over single pixels. The loop reads the table through X and Y
 * and leaves an output pixel as it was when its position falls outside the source, which is how
 * entries still holding the sentinel are passed over.
 */
#include "StripRemap.h"

#include <cmath>
#include <memory>

#include "platform/IPL.h"

namespace bowmend {

namespace {

struct TIplRelease {
    void operator()(TIplImage* image) const { iplDeallocate(image, IplFreeAll); }
};
using TIplHandle = std::unique_ptr<TIplImage, TIplRelease>;

void RemapThroughLibrary(const TRemapArray& table, TExtBitmap& source, TExtBitmap& dest,
                         std::int32_t interpolation) {
    TIplHandle srcImage(source.MakeIPL());
    dest.SetPixelFormat(source.PixelFormat());
    if (dest.PixelFormat() == TPixelFormat::pf8bit) dest.SetGreyPalette();
    TIplHandle dstImage(dest.MakeIPL());
    dest.SetHeight(0);
    if (srcImage && dstImage)
        iplRemap(srcImage.get(), table.FXMap, table.FYMap, dstImage.get(), interpolation);
    srcImage.reset();
    dest.AssignFromIPL(dstImage.get());
}

// Round to nearest, halves to even, as the default floating-point mode does.
long double RoundEven(long double v) { return std::nearbyintl(v); }

// The test is written as a negated range so that NaN fails it too. xr is already rounded: -0.4 has
// become -0 and counts as column 0.
bool Sample(const TExtBitmap& source, long double xr, int y, const std::uint8_t*& pixel) {
    if (!(xr >= 0 && xr < source.Width())) return false;
    pixel = source.ScanLine(y) + 3 * static_cast<std::size_t>(xr);
    return true;
}

void RemapPixelNearest(const TExtBitmap& source, float x, float y, std::uint8_t* out) {
    const long double yr = RoundEven(y);
    const std::uint8_t* p = nullptr;
    if (!(yr >= 0 && yr < source.Height())) return;
    if (!Sample(source, RoundEven(x), static_cast<int>(yr), p)) return;
    std::copy_n(p, 3, out);
}

// Linear between rows only; the column is rounded to the nearest. For y = 3.25 the weight is 0.25,
// and 100 in row 3 with 200 in row 4 gives 125. The row below must exist, so a y on the last row
// leaves the pixel untouched.
void RemapPixelLinear(const TExtBitmap& source, float x, float y, std::uint8_t* out) {
    const long double yt = std::trunc(static_cast<long double>(y));
    if (!(yt >= 0 && yt + 1 < source.Height())) return;
    const long double w = static_cast<float>(y - yt);
    const std::uint8_t *p0 = nullptr, *p1 = nullptr;
    if (!Sample(source, RoundEven(x), static_cast<int>(yt), p0)) return;
    // Needs no check: the column is the one just accepted, and yt + 1 is known to be inside.
    Sample(source, RoundEven(x), static_cast<int>(yt) + 1, p1);
    for (int k = 0; k < 3; ++k) {
        const long double v = RoundEven(p1[k] * w + (1 - w) * p0[k]);
        // A y between -1 and 0 truncates to row 0 with a negative weight, which can carry the
        // result past 0 or 255.
        out[k] = static_cast<std::uint8_t>(v > 255 ? 255 : v < 0 ? 0 : v);
    }
}

// Literal and slow: serves only 24-bit strips wider than any granule, and useCanvas.
void RemapPixelByPixel(const TRemapArray& table, const TExtBitmap& source, TExtBitmap& dest,
                       std::int32_t interpolation) {
    dest.SetPixelFormat(source.PixelFormat());
    // The loop steps 3 bytes per pixel, so other formats must not reach it.
    if (dest.PixelFormat() != TPixelFormat::pf24bit) return;
    for (int b = 0; b < dest.Height(); ++b) {
        std::uint8_t* row = dest.ScanLine(b);
        for (int i = 0; i < dest.Width(); ++i) {
            const float x = table.X(i, b), y = table.Y(i, b);
            if (interpolation == 0)
                RemapPixelNearest(source, x, y, row + 3 * i);
            else
                RemapPixelLinear(source, x, y, row + 3 * i);
        }
    }
    dest.Modified();
}

}  // namespace

void RemapStrip(const TRemapArray& table, TExtBitmap& source, TExtBitmap& dest,
                std::int32_t interpolation, bool useCanvas) {
    // A 24-bit strip of 10900 pixels still goes to the library, one of 10901 does not; 8-bit
    // strips go there at any width unless useCanvas is set.
    const bool pixelByPixel = useCanvas || (source.PixelFormat() != TPixelFormat::pf8bit &&
                                            source.Width() > LibraryRemapMaxWidth);
    if (pixelByPixel)
        RemapPixelByPixel(table, source, dest, interpolation);
    else
        RemapThroughLibrary(table, source, dest, interpolation);
}

}  // namespace bowmend
