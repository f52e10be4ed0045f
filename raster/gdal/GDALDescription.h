#pragma once
// What a GDAL dataset says about itself before any sample is read: everything a
// TSampleImage carries besides its planes, and how its rows are best asked for.

#include <string>
#include <vector>

#include "raster/image/SampleImage.h"

namespace bowmend {

struct TGdalDescription : TSampleHeader {
    int BlockRows = 1;         // the height of a block of the file's bands
    bool Interleaved = false;  // a pixel's bands lie together: a strip is read for all bands
};

// A dataset of a container: GDAL's name for it, and GDAL's words for what it holds
// ("[2x8120x5416] EV_250_RefSB MODIS_SWATH_Type_L1B (16-bit unsigned integer)").
struct TGdalDataset {
    std::string Name;
    std::string Description;
};

}  // namespace bowmend
