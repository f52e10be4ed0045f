#pragma once
// Where an HDF file keeps data in other files, read from its own structures before any
// driver reads a sample: HDF4 external elements; HDF5 external storage, external links
// and virtual datasets (netCDF-4 files are HDF5 files). Each gives the other file as the
// file names it, for the first such place found.

#include <optional>
#include <string>

#include "HDFReadAt.h"

namespace bowmend::gdal {

// Plain byte reads; none also for bytes that are no HDF4 file.
std::optional<std::string> Hdf4ExternalFile(const TReadAt& read);

// Through the HDF5 library, the file opened to be read; none also for a file the library
// cannot open, which no driver then reads either.
std::optional<std::string> Hdf5ExternalFile(const std::string& path);

}  // namespace bowmend::gdal
