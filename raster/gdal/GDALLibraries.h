#pragma once
// What the libraries would open while they read a file, opened before the first file
// is: PROJ's database, the kernel's figures on the machine, HDF5's filter plugins, and
// netCDF's start. After that the reader lets them open the named file and nothing else
// (GDALFileGuard.h, GDALConfinement.h), so no data file of the system, and no file of
// the user's, can be made to stand for a dataset's samples.

namespace bowmend::gdal {

// Once, before the first file is named; calls UseGdal. The reader, and the fuzzers that
// run its code.
void LoadLibrariesAhead();

// HDF5's filter plugins, loaded and registered now, and no plugin loaded later
// (HDF5Plugins.cpp).
void LoadHdf5FiltersAhead();

}  // namespace bowmend::gdal
