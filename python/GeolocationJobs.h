#pragma once
// Latitudes and longitudes corrected as the data they locate was.

#include "ArrayJobs.h"

namespace bowmend::python {

// (latitudes, longitudes) as float64 arrays of shape (rows, columns), corrected with the
// class, phase, Geometry, preview and nearest of options, which must name the class and
// phase the data was corrected with (the pixels of the geolocation show no scan pattern
// to find them in). Each array may have its own fill value and valid range.
py::tuple CorrectGeolocationArrays(const py::array& latitude, const py::array& longitude,
                                   const TArrayOptions& options, std::optional<double> latFill,
                                   TValidRange latRange, std::optional<double> lonFill,
                                   TValidRange lonRange);

}  // namespace bowmend::python
