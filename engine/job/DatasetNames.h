#pragma once
// What the name of a science dataset tells: GDAL's subdataset names such as
//   HDF4_EOS:EOS_SWATH:"MOD02QKM.A2026349.0450.061.hdf":MODIS_SWATH_Type_L1B:EV_250_RefSB
// name a dataset inside a container file.

#include <optional>
#include <string>

#include "engine/core/Resolution.h"

namespace bowmend {

struct TDatasetName {
    std::string Container;  // the file holding the dataset
    std::string Dataset;    // the name's last part, such as EV_250_RefSB
};

// None for a plain file name, and for an existing file whose name only looks like a
// dataset's (sub/x:"y".tif).
std::optional<TDatasetName> ParseDatasetName(const std::string& name);

// The name by which a process in another folder reads the same input: a path made
// absolute; in a dataset's name the local file inside its quotes made absolute, and the
// rest of the name kept.
std::string AbsoluteInputName(const std::string& name);

// MODIS Level 1B fields name their class: EV_250_* is 250m, EV_500_* 500m, EV_1KM_* 1km.
std::optional<TResolution> Level1BClass(const std::string& dataset);
// Level 1B granules begin a scan on their first row.
inline constexpr int Level1BPhase = 0;

// Whether a field only locates the others' pixels: lat, lon, latitude or longitude in
// any case, named alone or as the last part of a dataset's name.
bool IsGeolocationField(const std::string& name);

}  // namespace bowmend
