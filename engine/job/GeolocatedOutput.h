#pragma once
// What a run of a plan does with its input's geolocation: netCDF results carry it,
// corrected as the data is; other results lose it with a word; and where nobody named a
// format, a netCDF or HDF input whose geolocation can be carried is written as netCDF.

#include <memory>
#include <string>
#include <string_view>

#include "GeolocationSource.h"
#include "Plan.h"
#include "raster/image/SampleRows.h"

namespace bowmend {

class TGeolocationRows;

class TGeolocatedOutput {
public:
    // source: the input's header, as read. Makes the plan's output netCDF (named
    // NAME.bowfix.nc) where that is the default.
    TGeolocatedOutput(TPlan& plan, const TSampleHeader& source);
    ~TGeolocatedOutput();

    // The result's header loses the input's notes of where its geolocation was.
    static void Prepare(TSampleHeader& result) {
        DropGeolocationItems(result.Metadata, result.BandInfo);
    }
    // Gives a writer that holds geolocation the corrected latitudes and longitudes.
    void Attach(TSampleRowWriter& writer, const TCorrectionSettings& settings, int threads);
    // What the user should hear: geolocation left out, and why.
    const std::string& Warning() const { return FWarning; }

private:
    TGeolocationFound FFound;
    int FWidth, FHeight;
    std::string FWarning;
    std::unique_ptr<TGeolocationRows> FRows;
};

// Why a result of kind written holds none of the geolocation found, for the user; empty
// where the input has none. keeper: how the user gets a result that keeps it.
std::string GeolocationLostWarning(const TGeolocationFound& found, TImageKind written,
                                   std::string_view keeper);

// Whether the plan's result is written as netCDF when nobody named a format: a netCDF
// or HDF input, with geolocation arrays, and no output or format named.
bool NetCdfByDefault(const TPlan& plan, bool geolocated);

}  // namespace bowmend
