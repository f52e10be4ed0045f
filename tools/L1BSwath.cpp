// The L1B-like file as an HDF-EOS2 swath, the layout of real granules, which GDAL opens
// as HDF4_EOS:EOS_SWATH:"file":MODIS_SWATH_Type_L1B:EV_250_RefSB.

#include "L1BHdf.h"

namespace bowmend::tools::hdf {

namespace {

// Where the 5 km geolocation falls in the 250 m grid: index = offset + increment x
// geolocation index, the centre of the 1 km pixel at rows and columns 2, 7, 12, ...
// Real granules hold one resolution and so one pair of maps, and GDAL takes the first
// pair for every field; so only one field is mapped, and the others come without
// ground control points rather than with wrong ones. Geolocation at every sample of a
// field maps one to one onto that field.
struct TMap {
    int Field, Offset, Increment;
};
TMap MapOf(const TL1BGranule& g) {
    return g.GeoField < 0 ? TMap{0, 9, 20} : TMap{g.GeoField, 0, 1};
}

std::string Joined(std::string_view a, std::string_view b, std::string_view c = {}) {
    std::string text = std::string(a) + "," + std::string(b);
    return c.empty() ? text : text + "," + std::string(c);
}

void DefineGeolocation(const TL1BFile& file, int32 swath) {
    if (!file.Granule.HasGeolocation()) return;
    file.Check(SWdefdim(swath, file.GeoRows(), file.Granule.GeoRows()) != FAIL &&
                   SWdefdim(swath, file.GeoColumns(), file.Granule.GeoColumns()) != FAIL,
               "define the dimensions");
    for (const TGeoField& geo : file.Geo()) {
        file.Check(SWdefgeofield(swath, geo.Name, Joined(file.GeoRows(), file.GeoColumns()).c_str(),
                                 DFNT_FLOAT32, HDFE_NOMERGE) != FAIL,
                   std::string("define ") + geo.Name);
        file.Check(SWsetfillvalue(swath, geo.Name, const_cast<float*>(&GeoFill)) != FAIL,
                   "set the fill value");
    }
}

void DefineField(const TL1BFile& file, int32 swath, int f) {
    const TL1BGranule& g = file.Granule;
    const TL1BFieldLayout& l = L1BFields[std::size_t(f)];
    const std::string band(l.BandDimension), row(l.RowDimension), column(l.ColumnDimension);
    file.Check(SWdefdim(swath, band.c_str(), l.Bands) != FAIL &&
                   SWdefdim(swath, row.c_str(), g.Rows(f)) != FAIL &&
                   SWdefdim(swath, column.c_str(), g.Columns(f)) != FAIL,
               "define the dimensions");
    const TMap map = MapOf(g);
    if (g.HasGeolocation() && f == map.Field)
        file.Check(
            SWdefdimmap(swath, file.GeoRows(), row.c_str(), map.Offset, map.Increment) != FAIL &&
                SWdefdimmap(swath, file.GeoColumns(), column.c_str(), map.Offset, map.Increment) !=
                    FAIL,
            "map the geolocation");
    const std::string name(l.Name);
    file.Check(SWdefdatafield(swath, name.c_str(), Joined(band, row, column).c_str(), DFNT_UINT16,
                              HDFE_NOMERGE) != FAIL,
               "define " + name);
    std::uint16_t fill = L1BFillValue;
    file.Check(SWsetfillvalue(swath, name.c_str(), &fill) != FAIL, "set the fill value");
}

void WriteFields(const TL1BFile& file, int32 swath) {
    const TL1BGranule& g = file.Granule;
    for (const TGeoField& geo : file.Geo()) {
        int32 start[2] = {0, 0}, edge[2] = {g.GeoRows(), g.GeoColumns()};
        file.Check(SWwritefield(swath, geo.Name, start, nullptr, edge,
                                const_cast<float*>((g.*geo.Values).data())) != FAIL,
                   std::string("write ") + geo.Name);
    }
    for (int f : g.Fields()) {
        const TL1BFieldLayout& l = L1BFields[std::size_t(f)];
        int32 start[3] = {0, 0, 0}, edge[3] = {l.Bands, g.Rows(f), g.Columns(f)};
        const std::string name(l.Name);
        file.Check(
            SWwritefield(swath, name.c_str(), start, nullptr, edge,
                         const_cast<std::uint16_t*>(g.Samples[std::size_t(f)].data())) != FAIL,
            "write " + name);
    }
}

THandle Select(const TL1BFile& file, int32 sd, const std::string& name) {
    const int32 index = SDnametoindex(sd, name.c_str());
    file.Check(index != FAIL, "find " + name);
    THandle sds(SDselect(sd, index), [](int32 id) { return SDendaccess(id); });
    file.Check(sds.Id() != FAIL, "select " + name);
    return sds;
}

// The swath interface knows no attributes of a field, so they go in through the
// scientific datasets that hold the fields.
void DescribeFields(const TL1BFile& file) {
    THandle sd(SDstart(file.File.c_str(), DFACC_WRITE), [](int32 id) { return SDend(id); });
    file.Check(sd.Id() != FAIL, "reopen the file");
    file.DescribeFile(sd.Id());
    for (int f : file.Granule.Fields())
        file.DescribeField(Select(file, sd.Id(), std::string(L1BFields[std::size_t(f)].Name)).Id(),
                           f);
    for (const TGeoField& geo : file.Geo())
        file.DescribeGeoField(Select(file, sd.Id(), geo.Name).Id(), geo);
    file.Check(sd.Close(), "close the file");
}

}  // namespace

void WriteSwath(const TL1BFile& file) {
    const std::string name(L1BSwathName);
    THandle hdf(SWopen(file.File.c_str(), DFACC_CREATE), [](int32 id) { return SWclose(id); });
    file.Check(hdf.Id() != FAIL, "create the file");
    THandle created(SWcreate(hdf.Id(), name.c_str()), [](int32 id) { return SWdetach(id); });
    file.Check(created.Id() != FAIL, "create the swath");
    DefineGeolocation(file, created.Id());
    for (int f : file.Granule.Fields()) DefineField(file, created.Id(), f);
    // Fields are written only once their definitions are stored.
    file.Check(created.Close(), "define the swath");
    THandle swath(SWattach(hdf.Id(), name.c_str()), [](int32 id) { return SWdetach(id); });
    file.Check(swath.Id() != FAIL, "attach the swath");
    WriteFields(file, swath.Id());
    file.Check(swath.Close() && hdf.Close(), "close the file");
    DescribeFields(file);
}

}  // namespace bowmend::tools::hdf
