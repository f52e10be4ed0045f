#pragma once
// The corrected latitudes and longitudes of a run, a block of rows at a time: read from
// their arrays a strip at a time and corrected a part at a time (ImageParts.h) with the
// data's settings, so that memory holds a few parts, never the whole geolocation.

#include <deque>
#include <memory>
#include <vector>

#include "GeolocationSource.h"
#include "ImageParts.h"
#include "raster/image/SampleRows.h"

namespace bowmend {

class TGeolocationRows final : public TSampleBlocks {
public:
    // Raises EInvalidGraphic where the arrays cannot be read or differ in size from the
    // data (width x height).
    TGeolocationRows(const TGeolocationArrays& arrays, const TCorrectionSettings& settings,
                     int width, int height, int blockRows, int threads);
    ~TGeolocationRows() override;

    const TBandInfo& Latitude() const;
    const TBandInfo& Longitude() const;
    TSampleBlock Next() override;

private:
    struct TSource;
    void CorrectNextPart();

    std::unique_ptr<TSource> FLatitude, FLongitude;
    TCorrectionSettings FSettings;
    int FWidth, FHeight, FBlockRows, FThreads;
    std::vector<TRowRange> FParts;
    std::size_t FNextPart = 0;
    int FNextRow = 0;                            // the first result row not yet given
    std::deque<std::vector<double>> FLat, FLon;  // corrected rows from FNextRow on
    std::vector<double> FBlockLat, FBlockLon;
};

}  // namespace bowmend
