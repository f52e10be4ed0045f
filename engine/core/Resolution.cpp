/*
 * Finds resolution classes by list index or exact name and derives a class's scan height and
 * ground sampling. No selection, an unknown index or name, or a zero in the class table comes back
 * as an empty optional.
 */
#include "Resolution.h"

namespace bowmend {

std::optional<TResolution> ResolutionAt(int index) {
    if (index < 0 || index >= ResolutionCount) return std::nullopt;
    return static_cast<TResolution>(index);
}

std::optional<TResolution> ResolutionNamed(std::string_view name) {
    for (int i = 0; i < ResolutionCount; ++i)
        if (ResolutionClasses[i].Name == name) return static_cast<TResolution>(i);
    return std::nullopt;
}

std::optional<int> ScanHeight(std::optional<TResolution> resolution) {
    if (!resolution || ClassOf(*resolution).ScanHeight == 0) return std::nullopt;
    return ClassOf(*resolution).ScanHeight;
}

std::optional<TGroundSampling> GroundSampling(std::optional<TResolution> resolution,
                                              int imageWidth) {
    if (!resolution || ClassOf(*resolution).PixelKm == 0) return std::nullopt;
    // Width matters for the 250 m class alone: 8192 columns there give 830 km, while a 500 m image
    // that wide keeps 705 km.
    const bool early = *resolution == TResolution::Class250m && imageWidth == EarlyOrbitWidth;
    return TGroundSampling{ClassOf(*resolution).PixelKm,
                           early ? EarlyOrbitAltitudeKm : OrbitAltitudeKm};
}

}  // namespace bowmend
