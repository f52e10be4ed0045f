#pragma once
// The resolution classes, by their index in the window's list.

#include <array>
#include <optional>
#include <string_view>

namespace bowmend {

constexpr int ResolutionCount = 5;
constexpr std::array<std::string_view, ResolutionCount> ResolutionNames = {"250m", "500m", "1km",
                                                                           "2km", "4km"};

// Rows per scan band; none for "4km" and for no selection (-1), whose source is copied.
std::optional<int> ScanHeight(int resolutionIndex);

// Ground pixel size and satellite altitude of a class that reaches the geometry step.
struct TGroundSampling {
    double PixelKm;
    double AltitudeKm;
};
// The 250 m class flew at 830 km when its images were exactly 8192 pixels wide.
std::optional<TGroundSampling> GroundSampling(int resolutionIndex, int imageWidth);

}  // namespace bowmend
