#pragma once
// Latitudes and longitudes corrected with the data they locate, by the same settings:
// the same class, phase, Geometry and rows, so that every result pixel keeps its own
// place on the ground. Both are float64 samples and take the ordinary correction, fill
// and the other special values never blended; longitudes are blended on the circle:
// each sample unwrapped around the one it is blended with (so 179.9 and -179.9 meet at
// 180, not at 0) and the result wrapped back to [-180, 180). A longitude outside its
// valid range comes out as its fill value (NaN without one), since its unwrapped
// neighbours may leave that range.

#include "engine/core/CorrectionSettings.h"
#include "raster/image/SampleImage.h"

namespace bowmend {

struct TGeolocationImages {
    TSampleImage Latitude, Longitude;  // one float64 band each, of the same size
};

// Each source holds one float64 band with its special values in BandInfo; the result's
// keep them. Raises EInvalidGraphic for another type, band count or a size that differs.
TGeolocationImages CorrectGeolocation(const TSampleImage& latitude, const TSampleImage& longitude,
                                      const TCorrectionSettings& settings,
                                      const TCorrectionHooks& hooks);

}  // namespace bowmend
