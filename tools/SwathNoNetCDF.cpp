// A build without libnetcdf: the generator says so for a ".nc" output.
#include "SwathNetCDF.h"
#include "platform/Exceptions.h"

namespace bowmend::tools {

void WriteSwathNetCDF(const std::string& path, const TExtBitmap&, const TGeolocation&) {
    throw EFCreateError("Cannot create file \"" + path +
                        "\". This build writes no netCDF (libnetcdf-dev was missing)");
}

}  // namespace bowmend::tools
