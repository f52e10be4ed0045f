#pragma once
// A result file that holds the geolocation of its pixels beside them.

#include "SampleRows.h"

namespace bowmend {

class TGeolocatedRowWriter : public TSampleRowWriter {
public:
    // The latitudes and longitudes, written by WriteAll after the data's rows: blocks of
    // two float64 planes (latitudes, longitudes) of BlockRows rows each, fewer at the
    // bottom. latitude, longitude: what they say of themselves (fill, valid range).
    virtual void AddGeolocation(const TBandInfo& latitude, const TBandInfo& longitude,
                                TSampleBlocks& rows) = 0;
};

}  // namespace bowmend
