#pragma once
// What the generated pictures share: noise drawn from a pixel's place, so the same
// options give the same pixels, and colours stored as 8-bit grey or 24-bit rows.

#include <cstdint>

#include "GroundScene.h"

namespace bowmend::tools {

// Uniform in [0, 1) from up to three integers and the seed.
double Uniform(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint32_t seed);

// Sensor noise of this spread, in grey levels, on each channel of the pixel at x, y.
TRgb WithNoise(const TRgb& c, double sigma, int x, int y, std::uint32_t seed);

// Pixel x of a 24-bit row (blue, green, red), or of an 8-bit grey one.
void StorePixel(std::uint8_t* row, int x, const TRgb& c, bool grey);

}  // namespace bowmend::tools
