#include "IJLColour.h"

namespace bowmend {

namespace {

// (a * b) / 255, rounded, for bytes.
std::uint8_t Scale255(int a, int b) {
    const int t = a * b + 128;
    return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
}

// The weights libjpeg uses for colour to grey.
std::uint8_t Luma(int r, int g, int b) {
    return static_cast<std::uint8_t>((r * 299 + g * 587 + b * 114 + 500) / 1000);
}

// Stores one pixel; returns where the next one goes.
std::uint8_t* Store(std::uint8_t* out, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                    TJpegColour colour) {
    switch (colour) {
        case TJpegColour::Grey:
            out[0] = Luma(r, g, b);
            return out + 1;
        case TJpegColour::RGB:
            out[0] = r, out[1] = g, out[2] = b;
            return out + 3;
        case TJpegColour::BGRA:
            out[0] = b, out[1] = g, out[2] = r, out[3] = 255;
            return out + 4;
        default:
            out[0] = b, out[1] = g, out[2] = r;
            return out + 3;
    }
}

}  // namespace

void CmykToMemoryRow(const std::uint8_t* cmyk, std::uint8_t* out, int width, bool adobeInverted,
                     TJpegColour colour) {
    // Stored as "how much stays white", ink turns into colour by plain multiplication.
    const int flip = adobeInverted ? 0 : 255;
    for (int x = 0; x < width; ++x, cmyk += 4) {
        const int white = cmyk[3] ^ flip;
        out = Store(out, Scale255(cmyk[0] ^ flip, white), Scale255(cmyk[1] ^ flip, white),
                    Scale255(cmyk[2] ^ flip, white), colour);
    }
}

void GreyToRgbRow(const std::uint8_t* grey, std::uint8_t* rgb, int width) {
    for (int x = 0; x < width; ++x, rgb += 3) rgb[0] = rgb[1] = rgb[2] = grey[x];
}

}  // namespace bowmend
