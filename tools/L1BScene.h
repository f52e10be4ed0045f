#pragma once
// Scan data for an L1B-like file: the ground scene seen by the bow-tie scanner at
// 250 m, 500 m and 1 km, as reflective bands of scaled integers, with the special
// values real granules have: saturated pixels, a dead detector and missing frames.

#include <cstdint>

#include "L1BGranule.h"

namespace bowmend::tools {

struct TL1BSceneOptions {
    int Scans = 10;
    int Frames = 1354;  // a full swath
    std::uint32_t Seed = 1;
    int GeoField = -1;  // geolocation at every sample of this field; -1: every 5 km
};

TL1BGranule MakeL1BGranule(const TL1BSceneOptions& options);

}  // namespace bowmend::tools
