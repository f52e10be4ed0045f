/*
 * Builds the text in a fixed order: the JPEG codec's own version string, then GDAL's line where it
 * is built in.
 */
#include "LibraryVersions.h"

#include "raster/jpeg/IJL.h"
#ifdef BOWMEND_HAVE_GDAL
#include "raster/gdal/GDALFiles.h"
#endif

namespace bowmend {

std::string LibraryVersions() {
    std::string lines = std::string(ijlGetLibVersion()->CodecVersion) + " (JPEG)\n";
#ifdef BOWMEND_HAVE_GDAL
    lines += GdalVersion() + " (GeoTIFF, PNG, HDF4, HDF5, netCDF)\n";
#endif
    return lines;
}

}  // namespace bowmend
