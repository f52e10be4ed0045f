#pragma once
// A procedural piece of the Earth, in kilometres: sea and land with a ragged
// coastline, fields, a grid of straight roads, and clouds. The same coordinates
// always give the same colour.

#include <cstdint>

namespace bowmend::tools {

struct TRgb {
    double R, G, B;
};

// Ground: the mixed scene. Sea: open sea of one colour, without a feature.
// Overcast: the same ground under a cloud deck with few gaps.
enum class TSceneKind { Ground, Sea, Overcast };

class TGroundScene {
public:
    explicit TGroundScene(std::uint32_t seed, TSceneKind kind = TSceneKind::Ground)
        : FSeed(seed), FKind(kind) {}
    TRgb Colour(double xKm, double yKm) const;

private:
    double Noise(double x, double y, int octave) const;
    double Fractal(double x, double y, int octaves) const;
    bool OnRoad(double xKm, double yKm) const;

    std::uint32_t FSeed;
    TSceneKind FKind;
};

}  // namespace bowmend::tools
