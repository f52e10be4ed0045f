#pragma once
// What is wrong with a file no driver opened, in words about the file where they can be
// found: an HDF file cut short, a netCDF file without a raster. GDAL's own words for
// these are "not recognized" and "No such file or directory".

#include <string>

namespace bowmend::gdal {

// The reason to give for name, which no driver opened, GDAL having said gdalReason.
std::string WhyNotOpened(const std::string& name, const std::string& gdalReason);

}  // namespace bowmend::gdal
