#pragma once
// A generated swath as a CF netCDF file: the pixels (one variable for grey, red, green
// and blue for colour) on dimensions y and x, with 2-D float64 lat and lon that their
// "coordinates" attribute names, as science granules keep their geolocation.

#include <string>

#include "Swath.h"
#include "raster/image/ExtBitmap.h"

namespace bowmend::tools {

// Written to a temporary name and renamed over path when complete. Raises EFCreateError
// when the file cannot be made and EWriteError when netCDF fails to write it.
void WriteSwathNetCDF(const std::string& path, const TExtBitmap& image,
                      const TGeolocation& geolocation);

}  // namespace bowmend::tools
