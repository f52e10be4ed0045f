#pragma once
// What both layouts of the L1B-like file share: HDF handles that close themselves, HDF
// failures as exceptions naming the file, the geolocation fields, and the attributes
// every field carries.

// clang-format off
#include <mfhdf.h>
#include <HdfEosDef.h>
// clang-format on

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "L1BGranule.h"

namespace bowmend::tools::hdf {

// Dimensions of the 5 km geolocation, and of geolocation at every sample of a field.
inline constexpr const char* GeoRowDimension = "2*nscans";
inline constexpr const char* GeoColumnDimension = "1KM_geo_dim";
inline constexpr const char* FullGeoRowDimension = "Geo_Lines";
inline constexpr const char* FullGeoColumnDimension = "Geo_Samples";
inline constexpr float GeoFill = -999.0f;

struct TGeoField {
    const char* Name;
    float Min, Max;
    const std::vector<float> TL1BGranule::*Values;
};
inline constexpr std::array<TGeoField, 2> GeoFields = {{
    {"Latitude", -90.0f, 90.0f, &TL1BGranule::Latitude},
    {"Longitude", -180.0f, 180.0f, &TL1BGranule::Longitude},
}};

class THandle {
public:
    THandle(int32 id, std::function<intn(int32)> close) : FId(id), FClose(std::move(close)) {}
    ~THandle() {
        if (FId != FAIL) FClose(FId);
    }
    THandle(THandle&& other) noexcept
        : FId(std::exchange(other.FId, FAIL)), FClose(std::move(other.FClose)) {}
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    int32 Id() const { return FId; }
    // Closing is where HDF stores what it kept back, so its result counts.
    bool Close() { return FClose(std::exchange(FId, FAIL)) != FAIL; }

private:
    int32 FId;
    std::function<intn(int32)> FClose;
};

// The granule on its way into the file named File; errors speak of Path, the target.
class TL1BFile {
public:
    TL1BFile(const std::string& path, const std::string& file, const TL1BGranule& granule)
        : Path(path), File(file), Granule(granule) {}

    // Raises EWriteError with HDF's reason unless ok.
    void Check(bool ok, const std::string& what) const;
    std::span<const TGeoField> Geo() const;
    const char* GeoRows() const;
    const char* GeoColumns() const;
    // What a granule says about itself, as readers look for it: the product's short name.
    void DescribeFile(int32 sd) const;
    void DescribeField(int32 sds, int field) const;
    void DescribeGeoField(int32 sds, const TGeoField& geo) const;

    const std::string& Path;
    const std::string& File;
    const TL1BGranule& Granule;

private:
    void SetText(int32 sds, const char* name, std::string_view text) const;
    void SetFloats(int32 sds, const char* name, const std::vector<float>& values) const;
};

void WriteSwath(const TL1BFile& file);
void WriteScientificDatasets(const TL1BFile& file);

}  // namespace bowmend::tools::hdf
