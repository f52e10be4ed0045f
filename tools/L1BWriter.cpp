#include "L1BWriter.h"

// clang-format off
#include <mfhdf.h>
#include <HdfEosDef.h>
// clang-format on
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <span>
#include <utility>

#include "Exceptions.h"

namespace bowmend::tools {

namespace {

// Where the 5 km geolocation falls in each field's grid: index = offset + increment x
// geolocation index, the centre of the 1 km pixel at rows and columns 2, 7, 12, ...
struct TGeoMap {
    int Offset, Increment;
};
constexpr std::array<TGeoMap, 3> GeoMaps = {{{9, 20}, {4, 10}, {2, 5}}};
constexpr const char* GeoRowDimension = "2*nscans";
constexpr const char* GeoColumnDimension = "1KM_geo_dim";
constexpr float GeoFill = -999.0f;

struct TGeoField {
    const char* Name;
    float Min, Max;
    const std::vector<float> TL1BGranule::*Values;
};
constexpr std::array<TGeoField, 2> GeoFields = {{
    {"Latitude", -90.0f, 90.0f, &TL1BGranule::Latitude},
    {"Longitude", -180.0f, 180.0f, &TL1BGranule::Longitude},
}};

// Closes an HDF handle however the writing ends.
class THandle {
public:
    THandle(int32 id, std::function<intn(int32)> close) : FId(id), FClose(std::move(close)) {}
    ~THandle() {
        if (FId != FAIL) FClose(FId);
    }
    // Closing is where HDF stores what it kept back, so its result counts.
    bool Close() { return FClose(std::exchange(FId, FAIL)) != FAIL; }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    int32 Id() const { return FId; }

private:
    int32 FId;
    std::function<intn(int32)> FClose;
};

class TWriter {
public:
    TWriter(const std::string& path, const std::string& file, const TL1BGranule& granule)
        : FPath(path), FFile(file), FGranule(granule) {}
    void WriteSwath();
    void WriteScientificDatasets();

private:
    void Check(bool ok, const std::string& what) const;
    std::span<const TGeoField> Geo() const {
        return FGranule.HasGeolocation() ? std::span<const TGeoField>(GeoFields)
                                         : std::span<const TGeoField>();
    }
    void DefineSwath(int32 swath) const;
    void WriteSwathFields(int32 swath) const;
    void DescribeSwathFields() const;
    void DescribeField(int32 sds, int field) const;
    void DescribeGeoField(int32 sds, const TGeoField& geo) const;
    void SetText(int32 sds, const char* name, std::string_view text) const;
    void SetFloats(int32 sds, const char* name, const std::vector<float>& values) const;
    int32 Select(int32 sd, const char* name) const;
    void CreateDataset(int32 sd, const char* name, int32 type, std::vector<int32> sizes,
                       std::vector<const char*> dimensions, const void* fill, const void* data,
                       const std::function<void(int32)>& describe) const;

    const std::string& FPath;
    const std::string& FFile;
    const TL1BGranule& FGranule;
};

void TWriter::Check(bool ok, const std::string& what) const {
    if (ok) return;
    std::string reason = "HDF could not " + what;
    const int16 code = HEvalue(1);
    if (code != DFE_NONE) reason += ": " + std::string(HEstring(static_cast<hdf_err_code_t>(code)));
    throw EWriteError("Error writing file \"" + FPath + "\". " + reason);
}

std::string Joined(std::string_view a, std::string_view b, std::string_view c = {}) {
    std::string text = std::string(a) + "," + std::string(b);
    return c.empty() ? text : text + "," + std::string(c);
}

void TWriter::DefineSwath(int32 swath) const {
    const TL1BGranule& g = FGranule;
    if (g.HasGeolocation()) {
        Check(SWdefdim(swath, GeoRowDimension, g.GeoRows()) != FAIL, "define the dimensions");
        Check(SWdefdim(swath, GeoColumnDimension, g.GeoColumns()) != FAIL, "define the dimensions");
    }
    for (const TGeoField& geo : Geo()) {
        Check(SWdefgeofield(swath, geo.Name, Joined(GeoRowDimension, GeoColumnDimension).c_str(),
                            DFNT_FLOAT32, HDFE_NOMERGE) != FAIL,
              std::string("define ") + geo.Name);
        Check(SWsetfillvalue(swath, geo.Name, const_cast<float*>(&GeoFill)) != FAIL,
              "set the fill value");
    }
    for (int f : FGranule.Fields()) {
        const TL1BFieldLayout& l = L1BFields[std::size_t(f)];
        const std::string band(l.BandDimension), row(l.RowDimension), column(l.ColumnDimension);
        Check(SWdefdim(swath, band.c_str(), l.Bands) != FAIL, "define the dimensions");
        Check(SWdefdim(swath, row.c_str(), g.Rows(f)) != FAIL, "define the dimensions");
        Check(SWdefdim(swath, column.c_str(), g.Columns(f)) != FAIL, "define the dimensions");
        const TGeoMap map = GeoMaps[std::size_t(f)];
        Check(!g.HasGeolocation() || (SWdefdimmap(swath, GeoRowDimension, row.c_str(), map.Offset,
                                                  map.Increment) != FAIL &&
                                      SWdefdimmap(swath, GeoColumnDimension, column.c_str(),
                                                  map.Offset, map.Increment) != FAIL),
              "map the geolocation");
        const std::string name(l.Name);
        Check(SWdefdatafield(swath, name.c_str(), Joined(band, row, column).c_str(), DFNT_UINT16,
                             HDFE_NOMERGE) != FAIL,
              "define " + name);
        std::uint16_t fill = L1BFillValue;
        Check(SWsetfillvalue(swath, name.c_str(), &fill) != FAIL, "set the fill value");
    }
}

void TWriter::WriteSwathFields(int32 swath) const {
    const TL1BGranule& g = FGranule;
    for (const TGeoField& geo : Geo()) {
        int32 start[2] = {0, 0}, edge[2] = {g.GeoRows(), g.GeoColumns()};
        Check(SWwritefield(swath, geo.Name, start, nullptr, edge,
                           const_cast<float*>((g.*geo.Values).data())) != FAIL,
              std::string("write ") + geo.Name);
    }
    for (int f : FGranule.Fields()) {
        const TL1BFieldLayout& l = L1BFields[std::size_t(f)];
        int32 start[3] = {0, 0, 0}, edge[3] = {l.Bands, g.Rows(f), g.Columns(f)};
        const std::string name(l.Name);
        Check(SWwritefield(swath, name.c_str(), start, nullptr, edge,
                           const_cast<std::uint16_t*>(g.Samples[std::size_t(f)].data())) != FAIL,
              "write " + name);
    }
}

void TWriter::SetText(int32 sds, const char* name, std::string_view text) const {
    Check(SDsetattr(sds, name, DFNT_CHAR8, static_cast<int32>(text.size()), text.data()) != FAIL,
          std::string("set ") + name);
}

void TWriter::SetFloats(int32 sds, const char* name, const std::vector<float>& values) const {
    Check(SDsetattr(sds, name, DFNT_FLOAT32, static_cast<int32>(values.size()), values.data()) !=
              FAIL,
          std::string("set ") + name);
}

void TWriter::DescribeField(int32 sds, int field) const {
    const TL1BFieldLayout& l = L1BFields[std::size_t(field)];
    const TL1BScaling& s = FGranule.Scaling[std::size_t(field)];
    const std::uint16_t range[2] = {0, L1BValidMax};
    SetText(sds, "long_name", l.LongName);
    SetText(sds, "units", "none");
    Check(SDsetattr(sds, "valid_range", DFNT_UINT16, 2, range) != FAIL, "set valid_range");
    SetText(sds, "band_names", l.BandNames);
    SetFloats(sds, "radiance_scales", s.RadianceScales);
    SetFloats(sds, "radiance_offsets", s.RadianceOffsets);
    SetText(sds, "radiance_units", "Watts/m^2/micrometer/steradian");
    SetFloats(sds, "reflectance_scales", s.ReflectanceScales);
    SetFloats(sds, "reflectance_offsets", s.ReflectanceOffsets);
    SetText(sds, "reflectance_units", "none");
}

void TWriter::DescribeGeoField(int32 sds, const TGeoField& geo) const {
    const float range[2] = {geo.Min, geo.Max};
    SetText(sds, "units", "degrees");
    Check(SDsetattr(sds, "valid_range", DFNT_FLOAT32, 2, range) != FAIL, "set valid_range");
}

int32 TWriter::Select(int32 sd, const char* name) const {
    const int32 index = SDnametoindex(sd, name);
    Check(index != FAIL, std::string("find ") + name);
    return SDselect(sd, index);
}

// The swath interface knows no attributes of a field, so they go in through the
// scientific datasets that hold the fields.
void TWriter::DescribeSwathFields() const {
    THandle sd(SDstart(FFile.c_str(), DFACC_WRITE), [](int32 id) { return SDend(id); });
    Check(sd.Id() != FAIL, "reopen the file");
    for (int f : FGranule.Fields()) {
        const std::string name(L1BFields[std::size_t(f)].Name);
        const THandle sds(Select(sd.Id(), name.c_str()), [](int32 id) { return SDendaccess(id); });
        Check(sds.Id() != FAIL, "select " + name);
        DescribeField(sds.Id(), f);
    }
    for (const TGeoField& geo : Geo()) {
        const THandle sds(Select(sd.Id(), geo.Name), [](int32 id) { return SDendaccess(id); });
        Check(sds.Id() != FAIL, std::string("select ") + geo.Name);
        DescribeGeoField(sds.Id(), geo);
    }
    Check(sd.Close(), "close the file");
}

void TWriter::WriteSwath() {
    const std::string name(L1BSwathName);
    THandle file(SWopen(FFile.c_str(), DFACC_CREATE), [](int32 id) { return SWclose(id); });
    Check(file.Id() != FAIL, "create the file");
    THandle created(SWcreate(file.Id(), name.c_str()), [](int32 id) { return SWdetach(id); });
    Check(created.Id() != FAIL, "create the swath");
    DefineSwath(created.Id());
    // Fields are written only once their definitions are stored.
    Check(created.Close(), "define the swath");
    THandle swath(SWattach(file.Id(), name.c_str()), [](int32 id) { return SWdetach(id); });
    Check(swath.Id() != FAIL, "attach the swath");
    WriteSwathFields(swath.Id());
    Check(swath.Close() && file.Close(), "close the file");
    DescribeSwathFields();
}

void TWriter::CreateDataset(int32 sd, const char* name, int32 type, std::vector<int32> sizes,
                            std::vector<const char*> dimensions, const void* fill, const void* data,
                            const std::function<void(int32)>& describe) const {
    const THandle sds(SDcreate(sd, name, type, static_cast<int32>(sizes.size()), sizes.data()),
                      [](int32 id) { return SDendaccess(id); });
    Check(sds.Id() != FAIL, std::string("create ") + name);
    for (std::size_t d = 0; d < dimensions.size(); ++d)
        Check(SDsetdimname(SDgetdimid(sds.Id(), static_cast<intn>(d)), dimensions[d]) != FAIL,
              "name the dimensions");
    Check(SDsetfillvalue(sds.Id(), const_cast<void*>(fill)) != FAIL, "set the fill value");
    std::vector<int32> start(sizes.size(), 0);
    Check(
        SDwritedata(sds.Id(), start.data(), nullptr, sizes.data(), const_cast<void*>(data)) != FAIL,
        std::string("write ") + name);
    describe(sds.Id());
}

void TWriter::WriteScientificDatasets() {
    THandle sd(SDstart(FFile.c_str(), DFACC_CREATE), [](int32 id) { return SDend(id); });
    Check(sd.Id() != FAIL, "create the file");
    const TL1BGranule& g = FGranule;
    for (int f : FGranule.Fields()) {
        const TL1BFieldLayout& l = L1BFields[std::size_t(f)];
        const std::string name(l.Name), band(l.BandDimension), row(l.RowDimension),
            column(l.ColumnDimension);
        const std::uint16_t fill = L1BFillValue;
        CreateDataset(sd.Id(), name.c_str(), DFNT_UINT16, {l.Bands, g.Rows(f), g.Columns(f)},
                      {band.c_str(), row.c_str(), column.c_str()}, &fill,
                      g.Samples[std::size_t(f)].data(), [&](int32 sds) { DescribeField(sds, f); });
    }
    for (const TGeoField& geo : Geo())
        CreateDataset(sd.Id(), geo.Name, DFNT_FLOAT32, {g.GeoRows(), g.GeoColumns()},
                      {GeoRowDimension, GeoColumnDimension}, &GeoFill, (g.*geo.Values).data(),
                      [&](int32 sds) { DescribeGeoField(sds, geo); });
    Check(sd.Close(), "close the file");
}

void CheckSize(std::size_t size, std::size_t expected, const std::string& what) {
    if (size != expected)
        throw Exception(what + " holds " + std::to_string(size) + " values instead of " +
                        std::to_string(expected));
}

void CheckGranule(const TL1BGranule& g) {
    if (g.Scans < 1 || g.Frames < 1)
        throw Exception("An L1B granule needs at least one scan and one frame");
    if (g.Fields().empty()) throw Exception("An L1B granule needs at least one field");
    for (int f : g.Fields()) {
        const TL1BFieldLayout& l = L1BFields[std::size_t(f)];
        const std::string name(l.Name);
        CheckSize(g.Samples[std::size_t(f)].size(),
                  std::size_t(l.Bands) * std::size_t(g.Rows(f)) * std::size_t(g.Columns(f)), name);
        const TL1BScaling& s = g.Scaling[std::size_t(f)];
        for (const auto* values :
             {&s.ReflectanceScales, &s.ReflectanceOffsets, &s.RadianceScales, &s.RadianceOffsets})
            CheckSize(values->size(), std::size_t(l.Bands), "The scaling of " + name);
    }
    if (!g.HasGeolocation()) return;
    const std::size_t geo = std::size_t(g.GeoRows()) * std::size_t(g.GeoColumns());
    CheckSize(g.Latitude.size(), geo, "Latitude");
    CheckSize(g.Longitude.size(), geo, "Longitude");
}

}  // namespace

void WriteL1BFile(const std::string& path, const TL1BGranule& granule, TL1BLayout layout) {
    CheckGranule(granule);
    const std::string temporary = path + ".tmp" + std::to_string(getpid());
    if (std::FILE* probe = std::fopen(temporary.c_str(), "wb"))
        std::fclose(probe);
    else
        throw EFCreateError("Cannot create file \"" + path + "\". " + std::strerror(errno));
    try {
        TWriter writer(path, temporary, granule);
        if (layout == TL1BLayout::Swath)
            writer.WriteSwath();
        else
            writer.WriteScientificDatasets();
    } catch (...) {
        std::remove(temporary.c_str());
        throw;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        std::remove(temporary.c_str());
        throw EWriteError("Error writing file \"" + path + "\". " + std::strerror(error));
    }
}

}  // namespace bowmend::tools
