/*
 * Scales the colour bytes of 32-bit pixels by their alpha, in place, so running it twice darkens
 * translucent pixels twice.
 */
#include "Premultiply.h"

#include "ExtBitmap.h"

namespace bowmend {

void PremultiplyRow(std::uint8_t* pixels, int width) {
    for (int x = 0; x < width; ++x, pixels += 4) {
        const unsigned alpha = pixels[3];
        // Alpha 255 would change nothing. With alpha 128, a colour byte of 200 becomes 25600 / 255
        // = 100.
        if (alpha == 255) continue;
        for (int c = 0; c < 3; ++c) pixels[c] = static_cast<std::uint8_t>(alpha * pixels[c] / 255);
    }
}

void PremultiplyAlpha(TExtBitmap& bitmap) {
    if (bitmap.PixelFormat() != TPixelFormat::pf32bit) return;
    for (int y = 0; y < bitmap.Height(); ++y) PremultiplyRow(bitmap.ScanLine(y), bitmap.Width());
}

}  // namespace bowmend
