#pragma once
// What a band is called where the file says: its own description where the bands'
// descriptions tell them apart, else its entry in a list of the dataset's band names
// (MODIS Level 1B fields carry "band_names", such as "8,9,10,...,26" for the 1 km
// reflective bands), else the one description they share.

#include <string>
#include <vector>

#include "raster/image/SampleImage.h"

namespace bowmend {

// One name per band, empty where the file names none.
std::vector<std::string> BandNames(const TSampleImage& image);

}  // namespace bowmend
