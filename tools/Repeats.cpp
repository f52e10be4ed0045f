/*
 * Fills a picture pixel by pixel: each position is mapped back to a ground pixel, coloured from
 * the scene, given noise and stored. The checkerboard bypasses the scene.
 */
#include "Repeats.h"

#include "Pixels.h"

namespace bowmend::tools {

namespace {

// The ground pixel a picture pixel shows.
struct TGroundPixel {
    long long X, Y;
};
// Integer division makes neighbours share a ground pixel. With Period 10 and Kept 9, picture rows
// 0 and 1 both give ground row 0, row 2 gives 1 and row 10 gives 9.
TGroundPixel Source(const TRepeatOptions& o, int x, int y) {
    switch (o.Kind) {
        case TRepeatKind::EnlargedBlocks:
            return {x / o.Period, y / o.Period};
        case TRepeatKind::EnlargedRows:
            return {x, y / o.Period};
        case TRepeatKind::ScalerRows:
            return {1LL * x * o.Kept / o.Period, 1LL * y * o.Kept / o.Period};
        default:
            return {x, y};
    }
}

TRgb Colour(const TRepeatOptions& o, const TGroundScene& scene, int x, int y) {
    if (o.Kind == TRepeatKind::Checkerboard) {
        const bool dark = (x / o.Period + y / o.Period) % 2;
        return dark ? TRgb{40, 60, 90} : TRgb{200, 190, 160};
    }
    const TGroundPixel p = Source(o, x, y);
    // Sampling at the ground pixel's centre gives all its copies one identical colour.
    return scene.Colour((p.X + 0.5) * o.PixelKm, (p.Y + 0.5) * o.PixelKm);
}

}  // namespace

void MakeRepeats(const TRepeatOptions& o, TExtBitmap& image) {
    const TGroundScene scene(o.Seed, o.Scene);
    image.Allocate(o.Width, o.Rows, o.Grey ? TPixelFormat::pf8bit : TPixelFormat::pf24bit);
    if (o.Grey) image.SetPalette(GreyRamp());
    for (int y = 0; y < o.Rows; ++y) {
        std::uint8_t* row = image.ScanLine(y);
        for (int x = 0; x < o.Width; ++x) {
            TRgb c = Colour(o, scene, x, y);
            // Keyed by the picture's own x and y, so copies of one ground pixel get different
            // noise.
            if (o.Noise > 0) c = WithNoise(c, o.Noise, x, y, o.Seed);
            StorePixel(row, x, c, o.Grey);
        }
    }
}

}  // namespace bowmend::tools
