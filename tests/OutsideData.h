#pragma once
// Datasets whose samples lie in another file than the one named: what the GDAL reader
// must refuse. Made by bowmend-outsidegen, which links the HDF libraries itself and so
// runs apart from the suites that link GDAL.

#include <string>

namespace bowmend::test::outside {

void Hdf5ExternalStorage(const std::string& path, const std::string& elsewhere);
void Hdf5ExternalLink(const std::string& path, const std::string& elsewhere);
void Hdf5VirtualDataset(const std::string& path, const std::string& elsewhere);
// Not elsewhere, but through the filter of that number, whose plugin HDF5 loads.
void Hdf5Filtered(const std::string& path, unsigned filter);
void Hdf4ExternalElement(const std::string& path, const std::string& elsewhere);

}  // namespace bowmend::test::outside
