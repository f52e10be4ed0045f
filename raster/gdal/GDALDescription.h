#pragma once
// What a GDAL dataset says about itself before any sample is read: everything a
// TSampleImage carries besides its planes, and how its rows are best asked for.

#include <vector>

#include "raster/image/SampleImage.h"

namespace bowmend {

struct TGdalDescription : TSampleHeader {
    int BlockRows = 1;         // the height of a block of the file's bands
    bool Interleaved = false;  // a pixel's bands lie together: a strip is read for all bands
};

}  // namespace bowmend
