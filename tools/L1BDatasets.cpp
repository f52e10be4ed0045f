// The L1B-like file as plain HDF4 scientific datasets of the same names and attributes,
// which GDAL opens as HDF4_SDS:UNKNOWN:"file":0 and so on.

#include "L1BHdf.h"

namespace bowmend::tools::hdf {

namespace {

// Borrows everything it points to, so the names, the fill value and the samples must outlive the
// Create call. Fill and Samples must point to elements of Type, and Dimensions names the entries
// of Sizes in the same order.
struct TDataset {
    const char* Name;
    int32 Type;
    std::vector<int32> Sizes;
    std::vector<const char*> Dimensions;
    const void* Fill;
    const void* Samples;
};

// Writes one whole dataset into the open file sd. The describe callback gets the dataset's id
// while it is still open, to add attributes. If a check throws, the handle still ends access to
// the dataset on the way out.
void Create(const TL1BFile& file, int32 sd, const TDataset& d,
            const std::function<void(int32)>& describe) {
    THandle sds(SDcreate(sd, d.Name, d.Type, static_cast<int32>(d.Sizes.size()),
                         const_cast<int32*>(d.Sizes.data())),
                [](int32 id) { return SDendaccess(id); });
    file.Check(sds.Id() != FAIL, std::string("create ") + d.Name);
    for (std::size_t i = 0; i < d.Dimensions.size(); ++i)
        file.Check(
            SDsetdimname(SDgetdimid(sds.Id(), static_cast<intn>(i)), d.Dimensions[i]) != FAIL,
            "name the dimensions");
    file.Check(SDsetfillvalue(sds.Id(), const_cast<void*>(d.Fill)) != FAIL, "set the fill value");
    std::vector<int32> start(d.Sizes.size(), 0), edge = d.Sizes;
    // A null stride means contiguous, so one call writes it all: 10 scans of 1354 frames at 250 m
    // have the edge {2, 400, 5416}.
    file.Check(SDwritedata(sds.Id(), start.data(), nullptr, edge.data(),
                           const_cast<void*>(d.Samples)) != FAIL,
               std::string("write ") + d.Name);
    describe(sds.Id());
    // Closed by hand because the destructor drops the result, and a late write failure would go
    // unnoticed.
    file.Check(sds.Close(), std::string("write ") + d.Name);
}

}  // namespace

void WriteScientificDatasets(const TL1BFile& file) {
    THandle sd(SDstart(file.File.c_str(), DFACC_CREATE), [](int32 id) { return SDend(id); });
    file.Check(sd.Id() != FAIL, "create the file");
    file.DescribeFile(sd.Id());
    const TL1BGranule& g = file.Granule;
    const std::uint16_t fill = L1BFillValue;
    for (int f : g.Fields()) {
        const TL1BFieldLayout& l = L1BFields[std::size_t(f)];
        // The layout holds string views, while HDF wants terminated strings; these copies live
        // until Create returns.
        const std::string name(l.Name), band(l.BandDimension), row(l.RowDimension),
            column(l.ColumnDimension);
        Create(file, sd.Id(),
               {name.c_str(),
                DFNT_UINT16,
                {l.Bands, g.Rows(f), g.Columns(f)},
                {band.c_str(), row.c_str(), column.c_str()},
                &fill,
                g.Samples[std::size_t(f)].data()},
               [&](int32 sds) { file.DescribeField(sds, f); });
    }
    for (const TGeoField& geo : file.Geo())
        Create(file, sd.Id(),
               {geo.Name,
                DFNT_FLOAT32,
                {g.GeoRows(), g.GeoColumns()},
                {file.GeoRows(), file.GeoColumns()},
                &GeoFill,
                (g.*geo.Values).data()},
               [&](int32 sds) { file.DescribeGeoField(sds, geo); });
    // By now each Create has closed its own dataset, so only the file itself is left to end.
    file.Check(sd.Close(), "close the file");
}

}  // namespace bowmend::tools::hdf
