/*
 * Looks up scan height and ground sampling by class index, giving none outside 0 to 3.
 */
#include "Resolution.h"

namespace bowmend {

std::optional<int> ScanHeight(int resolutionIndex) {
    // Each height spans 10 km of ground: 40 rows of 0.25 km, down to 5 of 2 km.
    constexpr int heights[] = {40, 20, 10, 5};
    if (resolutionIndex < 0 || resolutionIndex > 3) return std::nullopt;
    return heights[resolutionIndex];
}

std::optional<TGroundSampling> GroundSampling(int resolutionIndex, int imageWidth) {
    constexpr double pixelKm[] = {0.25, 0.5, 1.0, 2.0};
    if (resolutionIndex < 0 || resolutionIndex > 3) return std::nullopt;
    const double altitude = resolutionIndex == 0 && imageWidth == 8192 ? 830.0 : 705.0;
    return TGroundSampling{pixelKm[resolutionIndex], altitude};
}

}  // namespace bowmend
