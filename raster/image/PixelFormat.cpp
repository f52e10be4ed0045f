/*
 * Supplies the shared grey palette and the size arithmetic for pixel rows, where the row length is
 * derived from the bits per pixel.
 */
#include "PixelFormat.h"

#include <algorithm>

namespace bowmend {

const TPalette& GreyRamp() {
    // Built once, on the first call; callers share this one table by reference.
    static const TPalette ramp = [] {
        TPalette p(256);
        for (int k = 0; k < 256; ++k) {
            const auto v = static_cast<std::uint8_t>(k);
            p[k] = {v, v, v, 0};
        }
        return p;
    }();
    return ramp;
}

bool IsGreyRamp(const TPalette& palette) { return palette == GreyRamp(); }

int BitsPerPixel(TPixelFormat format) {
    switch (format) {
        case TPixelFormat::pf8bit:
            return 8;
        case TPixelFormat::pf24bit:
            return 24;
        case TPixelFormat::pf32bit:
            return 32;
    }
    return 0;
}

std::size_t RowStride(std::int64_t width, TPixelFormat format) {
    const auto bits = static_cast<std::uint64_t>(std::max<std::int64_t>(width, 0)) *
                      static_cast<std::uint64_t>(BitsPerPixel(format));
    // Five 24-bit pixels are 120 bits: (120 + 31) / 32 = 4 words, so 16 bytes. Negative widths
    // count as 0.
    return static_cast<std::size_t>((bits + 31) / 32 * 4);
}

}  // namespace bowmend
