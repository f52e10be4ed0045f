/*
 * Decides whether a run's latitudes and longitudes go into its result, and words the warning when
 * they do not. The constructor looks for the geolocation and may switch the plan to netCDF, so it
 * has to run before the plan's output kind is used to create a writer. Attach then connects the
 * corrected rows to that writer.
 */
#include "GeolocatedOutput.h"

#include "GeolocationRows.h"
#include "raster/image/GeolocatedRows.h"

namespace bowmend {

namespace {

// The file the input's name opens, for a dataset inside a container its container.
std::string InputFile(const TPlan& plan) {
    return plan.Dataset ? plan.Dataset->Container : plan.Input;
}

// A format that can be read but not written counts as a science container too; a name of unknown
// format does not.
bool ScienceContainer(const std::string& file) {
    const TImageFormat* format = ImageFormatOfName(file);
    return format && (format->Kind == TImageKind::NetCDF || !format->Writable);
}

}  // namespace

std::string GeolocationLostWarning(const TGeolocationFound& found, TImageKind written,
                                   std::string_view keeper) {
    // A reason for leaving the geolocation out comes first, whatever kind is written.
    if (!found.LeftOut.empty()) return found.LeftOut;
    if (!found.Arrays) return {};
    return "its latitudes and longitudes are not in this " + std::string(KindName(written)) +
           " result (" + std::string(keeper) + " keeps them)";
}

bool NetCdfByDefault(const TPlan& plan, bool geolocated) {
    return geolocated && !plan.Options.Format && plan.Options.Output.empty() &&
           HoldsSamples(plan.InputKind) && ScienceContainer(InputFile(plan));
}

TGeolocatedOutput::TGeolocatedOutput(TPlan& plan, const TSampleHeader& source)
    : FFound(FindGeolocation(plan.Input, source)), FWidth(source.Width), FHeight(source.Height) {
    // This comes before the warning is chosen: once the plan has become netCDF, only a LeftOut
    // reason is still worth telling.
    if (NetCdfByDefault(plan, FFound.Arrays.has_value())) AdoptOutputKind(plan, TImageKind::NetCDF);
    if (plan.OutputKind != TImageKind::NetCDF || !FFound.LeftOut.empty())
        FWarning = GeolocationLostWarning(FFound, plan.OutputKind, "-of netCDF");
}

// Defined here, where TGeolocationRows is a complete type, as the unique_ptr needs to delete it.
TGeolocatedOutput::~TGeolocatedOutput() = default;

void TGeolocatedOutput::Attach(TSampleRowWriter& writer, const TCorrectionSettings& settings,
                               int threads) {
    // Writers without support for geolocation are left as they are.
    auto* geolocated = dynamic_cast<TGeolocatedRowWriter*>(&writer);
    if (!geolocated || !FFound.Arrays) return;
    // The writer gets references into FRows, which this object keeps owning, so it must outlive
    // the writer's use of them.
    FRows = std::make_unique<TGeolocationRows>(*FFound.Arrays, settings, FWidth, FHeight,
                                               writer.BlockRows(), threads);
    geolocated->AddGeolocation(FRows->Latitude(), FRows->Longitude(), *FRows);
}

}  // namespace bowmend
