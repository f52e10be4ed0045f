#pragma once
// Whether a dataset holds the data it declares. A few bytes can declare any size: a
// sparse TIFF whose blocks are absent, a dataset never written. Until science rows
// stream, such a file is refused before the program takes memory for what it lacks.

#include <string>

#include "GDALDescription.h"

class GDALDataset;

namespace bowmend::gdal {

// Raises EInvalidGraphic, saying how many blocks are missing, for an image past the
// free size whose blocks are mostly absent, and for one declaring more than its files
// could hold at the densest coding GDAL reads.
void CheckDeclaredData(GDALDataset& dataset, const TGdalDescription& description,
                       const std::string& name);

}  // namespace bowmend::gdal
