/*
 * Makes noise by hashing a pixel's place and the seed instead of stepping a generator, so the
 * result depends on neither drawing order nor threads. Channels stay unbounded doubles until
 * StorePixel rounds them.
 */
#include "Pixels.h"

#include <algorithm>
#include <cmath>

namespace bowmend::tools {

namespace {

std::uint64_t Mix64(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 33);
}

// Near-Gaussian with unit spread: the sum of four uniforms, centred and scaled.
double Gaussian(int x, int y, int channel, std::uint32_t seed) {
    double sum = 0;
    // Channel c uses the keys 4c to 4c + 3, so the channels share no draw.
    for (int k = 0; k < 4; ++k) sum += Uniform(x, y, 4 * channel + k, seed ^ 0x5EEDu);
    // Four uniforms have mean 2 and variance 4/12, hence the factor √3; the result stays within
    // about ±3.46.
    return (sum - 2) * std::sqrt(3.0);
}

std::uint8_t Byte(double v) {
    // Clamping comes before the cast: 260 is stored as 255 and does not wrap to 4.
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
}

}  // namespace

double Uniform(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint32_t seed) {
    const std::uint64_t h = Mix64(Mix64(Mix64(a ^ (std::uint64_t{seed} << 32)) ^ b) ^ c);
    // The top 53 bits fit a double exactly, so the result never rounds up to 1.
    return static_cast<double>(h >> 11) * 0x1.0p-53;
}

TRgb WithNoise(const TRgb& c, double sigma, int x, int y, std::uint32_t seed) {
    return {c.R + sigma * Gaussian(x, y, 0, seed), c.G + sigma * Gaussian(x, y, 1, seed),
            c.B + sigma * Gaussian(x, y, 2, seed)};
}

void StorePixel(std::uint8_t* row, int x, const TRgb& c, bool grey) {
    if (grey)
        row[x] = Byte(0.299 * c.R + 0.587 * c.G + 0.114 * c.B);
    else
        row[3 * x] = Byte(c.B), row[3 * x + 1] = Byte(c.G), row[3 * x + 2] = Byte(c.R);
}

}  // namespace bowmend::tools
