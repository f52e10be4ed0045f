/*
 * Runs latitudes and longitudes through the same bow-tie correction as the data. Latitudes go
 * straight through RemoveBowTie, and so do longitudes when pixels are merely copied. Blended
 * longitudes take a longer way: the band step on values unwrapped down the columns, then the
 * widening on values unwrapped along the rows, with a wrap after each.
 */
#include "GeolocationCorrection.h"

#include <cstring>

#include "LongitudeUnwrap.h"
#include "SampleCorrection.h"
#include "SampleGeometry.h"
#include "SampleTypes.h"
#include "engine/core/ScanGeometry.h"
#include "platform/Exceptions.h"

namespace bowmend {

namespace {

// The type is checked first because later steps read the samples as doubles.
void CheckGeolocation(const TSampleImage& latitude, const TSampleImage& longitude) {
    for (const TSampleImage* image : {&latitude, &longitude})
        if (image->Bands() != 1 || image->Type() != TSampleType::Float64)
            throw EInvalidGraphic("Geolocation must be one band of float64 samples");
    if (latitude.Width() != longitude.Width() || latitude.Height() != longitude.Height())
        throw EInvalidGraphic("Latitudes and longitudes must have the same size");
}

void CopyInto(const TSampleImage& source, TSampleImage& copy, const TSpecialValues& special) {
    copy.Allocate(source.Width(), source.Height(), 1, TSampleType::Float64);
    // memcpy requires valid pointers even for zero bytes, so an empty image skips it.
    if (source.PlaneBytes() != 0) std::memcpy(copy.Plane(0), source.Plane(0), source.PlaneBytes());
    copy.BandInfo.resize(1);
    copy.BandInfo[0].Special = special;
}

// The columns the Geometry step resamples to, as the data's correction widens them.
std::vector<float> WidenedColumns(int width, const TCorrectionSettings& settings) {
    // An empty result means no widening; resampling needs at least two columns to blend between.
    if (!settings.CorrectGeometry || !ScanHeight(settings.Resolution) || width < 2) return {};
    return ColumnTable(settings.Resolution, width);
}

// The two steps of the data's correction one after the other, each on longitudes
// unwrapped along the direction it blends in.
TSampleImage CorrectLongitudes(const TSampleImage& longitude, const TCorrectionSettings& settings,
                               const TCorrectionHooks& hooks) {
    const TSpecialValues& special = SpecialOf(longitude, 0);
    const TSpecialValues working = UnwrappedSpecial(special);
    TSampleImage unwrapped;
    CopyInto(longitude, unwrapped, working);
    // Must come before unwrapping, while the valid range still applies: 179 above -179 becomes 179
    // above 181, and a maximum of 180 would then reject a good sample.
    MarkOutsideRange(unwrapped, special);
    UnwrapColumns(unwrapped, working);
    TCorrectionSettings bandStep = settings;
    // The widening blends along rows, where neighbours unwrapped down their own columns may lie a
    // whole turn apart. It is therefore held back until the rows have been unwrapped.
    bandStep.CorrectGeometry = false;
    TSampleImage result;
    RemoveBowTie(unwrapped, result, bandStep, hooks);
    WrapLongitudes(result, working);
    const std::vector<float> widened = WidenedColumns(longitude.Width(), settings);
    if (!widened.empty()) {
        UnwrapRows(result, working);
        TSampleImage wide;
        wide.Allocate(static_cast<int>(widened.size()), result.Height(), 1, TSampleType::Float64);
        ResampleSampleColumns(result, wide, widened, false, hooks.Progress, hooks.Threads);
        WrapLongitudes(wide, working);
        result = std::move(wide);
    }
    // Brings back the full special values, valid range included, in place of the fill-only set
    // used while working.
    result.BandInfo = longitude.BandInfo;
    result.Metadata = longitude.Metadata;
    return result;
}

}  // namespace

TGeolocationImages CorrectGeolocation(const TSampleImage& latitude, const TSampleImage& longitude,
                                      const TCorrectionSettings& settings,
                                      const TCorrectionHooks& hooks) {
    CheckGeolocation(latitude, longitude);
    TGeolocationImages result;
    // Latitudes have no jump at a date line, so both steps can run in one call.
    RemoveBowTie(latitude, result.Latitude, settings, hooks);
    // Copies are never blended: the longitudes too come out exactly as they went in.
    if (settings.Nearest)
        RemoveBowTie(longitude, result.Longitude, settings, hooks);
    else
        result.Longitude = CorrectLongitudes(longitude, settings, hooks);
    return result;
}

}  // namespace bowmend
