#pragma once
// A small HDF4 file laid out like a MODIS Level 1B granule, for tests and for trying the
// program without a real one: the swath "MODIS_SWATH_Type_L1B" with the reflective-band
// fields EV_250_RefSB, EV_500_RefSB and EV_1KM_RefSB (band, row, column; 16-bit scaled
// integers), the attributes readers look for, and Latitude/Longitude every 5 km.

#include <string>

#include "L1BGranule.h"

namespace bowmend::tools {

// Written to a temporary name and renamed over path when complete. Raises Exception
// for arrays that do not match the granule's size, EFCreateError when the file cannot
// be made and EWriteError when HDF fails to write it.
void WriteL1BFile(const std::string& path, const TL1BGranule& granule,
                  TL1BLayout layout = TL1BLayout::Swath);

}  // namespace bowmend::tools
