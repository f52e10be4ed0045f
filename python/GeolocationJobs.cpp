/*
 * Corrects a pair of latitude and longitude arrays with one common choice of settings. Each array
 * is copied into a one-band Float64 image that carries its own fill value and valid range, the
 * settings are chosen from the options and the common width, and the engine then runs on the
 * copies with the GIL released. The results become Python arrays only once the GIL is held again.
 */
#include "GeolocationJobs.h"

#include <pybind11/stl.h>

#include <cstring>

namespace bowmend::python {

namespace {

using TDoubles = py::array_t<double, py::array::c_style | py::array::forcecast>;

TSampleImage ImageOf(const TDoubles& array, const TSpecialValues& special, const char* name) {
    if (array.ndim() != 2)
        throw py::value_error(std::string(name) + " must have shape (rows, columns)");
    TSampleImage image;
    // Allocate takes the width first while the array's shape has the rows first: shape (2030,
    // 1354) gives an image 1354 wide and 2030 high.
    image.Allocate(static_cast<int>(array.shape(1)), static_cast<int>(array.shape(0)), 1,
                   TSampleType::Float64);
    // One copy is enough because TDoubles is contiguous and row by row; strided or float32 input
    // was converted before.
    std::memcpy(image.Plane(0), array.data(), image.PlaneBytes());
    image.BandInfo[0].Special = special;
    return image;
}

TCorrectionSettings SettingsOf(const TArrayOptions& options, int width) {
    const TJobOptions job = JobOptions(options);
    if (job.DetectClass || job.DetectPhase)
        throw Exception(
            "geolocation takes the class and phase its data was corrected with, not \"detect\"",
            TErrorKind::Usage);
    return ChooseSettingsForWidth(PlanImage("", TImageKind::GeoTIFF, job), width).Settings;
}

}  // namespace

py::tuple CorrectGeolocationArrays(const py::array& latitude, const py::array& longitude,
                                   const TArrayOptions& options, std::optional<double> latFill,
                                   TValidRange latRange, std::optional<double> lonFill,
                                   TValidRange lonRange) {
    const TSampleImage lat =
        ImageOf(TDoubles::ensure(latitude), SpecialValues(latFill, latRange), "latitude");
    const TSampleImage lon =
        ImageOf(TDoubles::ensure(longitude), SpecialValues(lonFill, lonRange), "longitude");
    if (lat.Width() != lon.Width() || lat.Height() != lon.Height())
        throw py::value_error("latitude and longitude must have the same shape");
    const TCorrectionSettings settings = SettingsOf(options, lat.Width());
    TGeolocationImages result;
    {
        // Nothing in this block may touch a Python object. The scope's end takes the GIL back,
        // also when the engine throws.
        py::gil_scoped_release released;
        result = CorrectGeolocation(lat, lon, settings, BatchHooks(options.Threads));
    }
    return py::make_tuple(ArrayFromSamples(std::move(result.Latitude), true),
                          ArrayFromSamples(std::move(result.Longitude), true));
}

}  // namespace bowmend::python
