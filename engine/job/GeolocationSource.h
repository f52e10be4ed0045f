#pragma once
// Where a science raster's latitudes and longitudes are: arrays of the same file beside
// it, named by GDAL's GEOLOCATION items or by the CF attribute `coordinates`. The file is
// hostile: geolocation it places in any other file is never read.

#include <optional>
#include <string>

#include "raster/image/SampleImage.h"

namespace bowmend {

struct TGeolocationArrays {
    std::string Latitude, Longitude;  // dataset names, for the reader
    int LatitudeBand = 1, LongitudeBand = 1;
};

struct TGeolocationFound {
    std::optional<TGeolocationArrays> Arrays;  // at the data's own rows and columns
    std::string LeftOut;  // why geolocation the input names is not carried, for the user
};

// input: the name the raster was opened by.
TGeolocationFound FindGeolocation(const std::string& input, const TSampleHeader& header);

// The items that say where the input's geolocation lies and which variables name it
// (the GEOLOCATION domain, `coordinates`): no result holds what they point at, so a
// result that carries geolocation says so anew.
void DropGeolocationItems(std::vector<TMetadataItem>& metadata, std::vector<TBandInfo>& bands);

}  // namespace bowmend
