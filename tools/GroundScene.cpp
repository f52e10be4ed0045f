/*
 * Turns a point in kilometres into a colour by layering value noise. Colour picks sea or land from
 * a relief, tints it, lays roads over land and blends clouds in last. Fractal builds relief and
 * clouds from octaves of Noise, which interpolates hashed lattice corners. The methods only read
 * the seed and kind set at construction, so calls may come in any order or at once.
 */
#include "GroundScene.h"

#include <algorithm>
#include <cmath>

namespace bowmend::tools {

namespace {

// Negative coordinates wrap in the unsigned cast; the shifts carry high bits down into the 32 that
// are returned.
std::uint32_t Hash(std::int64_t x, std::int64_t y, std::uint32_t seed) {
    std::uint64_t h = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull ^
                      static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4Full ^ seed;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return static_cast<std::uint32_t>(h);
}

double Smooth(double t) { return t * t * (3 - 2 * t); }

TRgb Mix(const TRgb& a, const TRgb& b, double t) {
    return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t};
}

}  // namespace

// Value noise on a unit lattice, 0..1.
double TGroundScene::Noise(double x, double y, int octave) const {
    // floor, not a bare cast: x = -0.3 belongs to cell -1 with fraction 0.7, where truncation
    // would give cell 0 and a negative fraction.
    const double fx = std::floor(x), fy = std::floor(y);
    const auto ix = static_cast<std::int64_t>(fx), iy = static_cast<std::int64_t>(fy);
    const std::uint32_t seed = FSeed + 7919u * static_cast<std::uint32_t>(octave);
    auto at = [&](std::int64_t dx, std::int64_t dy) {
        return Hash(ix + dx, iy + dy, seed) / 4294967295.0;
    };
    const double tx = Smooth(x - fx), ty = Smooth(y - fy);
    const double top = at(0, 0) + (at(1, 0) - at(0, 0)) * tx;
    const double bottom = at(0, 1) + (at(1, 1) - at(0, 1)) * tx;
    return top + (bottom - top) * ty;
}

double TGroundScene::Fractal(double x, double y, int octaves) const {
    double sum = 0, amplitude = 0.5, scale = 1;
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * Noise(x * scale, y * scale, o);
        amplitude *= 0.5;
        scale *= 2.03;
    }
    return sum;
}

// Two families of straight roads, 1.2 km wide, one every 45 km.
bool TGroundScene::OnRoad(double xKm, double yKm) const {
    constexpr double spacing = 45, halfWidth = 0.6;
    const double u = xKm * 0.94 + yKm * 0.34, v = -xKm * 0.34 + yKm * 0.94;
    auto near = [&](double t) {
        // Distance to the nearest multiple of 45: t = 89.5 is 0.5 from 90 and on a road, t = 44 is
        // 1 from 45 and is not.
        return std::abs(t - spacing * std::round(t / spacing)) < halfWidth;
    };
    return near(u) || near(v);
}

TRgb TGroundScene::Colour(double xKm, double yKm) const {
    const TRgb sea{20, 55, 110};
    if (FKind == TSceneKind::Sea) return sea;
    // Land rises to the east; the coast is where the rough relief crosses sea level.
    const double relief = Fractal(xKm / 220, yKm / 220, 6) + xKm / 2400;
    // Six octaves sum to at most 0.984, so it is all land east of 1200 km and all sea west of
    // -1162.5 km.
    const bool land = relief > 0.5;
    TRgb ground = sea;
    if (land) {
        const double field = Noise(xKm / 6, yKm / 6, 11);
        ground = Mix({70, 110, 45}, {150, 130, 80}, field);
        if (OnRoad(xKm, yKm)) ground = {215, 210, 200};
    } else {
        ground = Mix(ground, {35, 85, 140}, Noise(xKm / 30, yKm / 30, 12));
    }
    const double cloud = Fractal(xKm / 90 + 50, yKm / 90 - 20, 5);
    // Overcast is fully covered from cloud 0.425 up; otherwise cover starts at 0.55 and stops at
    // 0.95, reached at 0.74.
    const double cover = FKind == TSceneKind::Overcast ? std::clamp((cloud - 0.3) * 8, 0.0, 1.0)
                                                       : std::clamp((cloud - 0.55) * 5, 0.0, 0.95);
    return Mix(ground, {245, 245, 250}, cover);
}

}  // namespace bowmend::tools
