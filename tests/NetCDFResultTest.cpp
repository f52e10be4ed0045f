// netCDF results: the corrected variable with its attributes, and its latitudes and
// longitudes corrected as the data (read back through GDAL); netCDF by default for a
// geolocated netCDF input; other results say once that they lost the geolocation, and
// keep no note that claims it; tie points are left out with their reason.

#include <gdal_priv.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestFiles.h"
#include "engine/job/CorrectionJob.h"
#include "engine/samples/GeolocationCorrection.h"
#include "raster/gdal/GDALFiles.h"

#ifndef BOWMEND_L1BGEN
// Writes small netCDF swaths, runs the correction on them and reads the results back through GDAL.
// The fixture makes a geolocated swath for each test with WriteSwath; Quoted names one of its
// variables for GDAL and Options gives the settings the jobs share. Most tests call
// RunCorrectionJob directly, while the last two run the command-line program through Cli and
// search what it prints on stderr. The empty path here stands in when the build names no
// generator, and makes the tie-point test skip.
#define BOWMEND_L1BGEN ""
#endif

namespace bowmend::test {
namespace {

// Six scans of ten rows. Every array is written at this size.
constexpr int Rows = 60, Columns = 24;
// Outside the range of any latitude or longitude, so it cannot be mistaken for one.
constexpr double Fill = -999.0;

// The values are doubles in row order, Rows * Columns of them, and GDAL converts them to the
// array's own type. The fill is set before the write because netCDF wants it defined before any
// data.
std::shared_ptr<GDALMDArray> Variable(GDALGroup& root, const char* name, GDALDataType type,
                                      const std::vector<std::shared_ptr<GDALDimension>>& dims,
                                      const std::vector<double>& values, double fill) {
    auto array = root.CreateMDArray(name, dims, GDALExtendedDataType::Create(type));
    array->SetNoDataValue(fill);
    const GUInt64 start[2] = {0, 0};
    const std::size_t count[2] = {Rows, Columns};
    array->Write(start, count, nullptr, nullptr, GDALExtendedDataType::Create(GDT_Float64),
                 values.data());
    return array;
}

// An empty list of dimensions makes the attribute a single string.
void Text(GDALIHasAttribute& object, const char* key, const char* value) {
    object.CreateAttribute(key, {}, GDALExtendedDataType::CreateString())->Write(value);
}

// A swath over the antimeridian whose latitudes step back at every 10-row scan, with
// fill in its geolocation; geolocated: sst names lat and lon as its coordinates.
void WriteSwath(const std::string& path, bool geolocated) {
    GDALAllRegister();
    // Closing the dataset on return completes the file, so a job can open it afterwards.
    GDALDatasetUniquePtr file(
        GetGDALDriverManager()->GetDriverByName("netCDF")->CreateMultiDimensional(
            path.c_str(), nullptr, nullptr));
    ASSERT_TRUE(file) << CPLGetLastErrorMsg();
    auto root = file->GetRootGroup();
    const std::vector<std::shared_ptr<GDALDimension>> dims = {
        root->CreateDimension("along", "", "", Rows),
        root->CreateDimension("across", "", "", Columns)};
    std::vector<double> sst, lat, lon;
    for (int y = 0; y < Rows; ++y)
        for (int x = 0; x < Columns; ++x) {
            // Each row has one or two holes, since 5x runs through all remainders of 17 in 17
            // columns. For example x = 1, y = 4 gives 5 + 12 = 17, a hole. Only the geolocation
            // has them, not sst.
            const bool hole = (x * 5 + y * 3) % 17 == 0;
            // The pattern repeats every scan and peaks at 900 + 161 = 1061, well within 16 bits.
            sst.push_back(100 * (y % 10) + 7 * x);
            // Latitude falls by 0.014 a row within a scan and jumps back up between scans: in
            // column 0, row 9 has 69.874 and row 10 has 70.06.
            lat.push_back(hole ? Fill : 70.0 - 0.02 * (y % 10) + 0.006 * y + 0.001 * x);
            // The remainder wraps at 180: in row 0, column 11 would be 180.1 and becomes -179.9.
            lon.push_back(hole ? Fill : std::remainder(179.0 + 0.1 * x + 0.003 * y, 360.0));
        }
    auto data = Variable(*root, "sst", GDT_Int16, dims, sst, -32768);
    // The values above were written raw, so a stored 100 now means 1 + 273.15 = 274.15 K.
    data->SetScale(0.01);
    data->SetOffset(273.15);
    data->SetUnit("K");
    Text(*data, "long_name", "sea surface temperature");
    Text(*data, "standard_name", "sea_surface_temperature");
    if (!geolocated) return;
    // Longitude comes first here, while the result is expected to say "lat lon": the attribute is
    // written anew, not copied.
    Text(*data, "coordinates", "lon lat");
    Variable(*root, "lat", GDT_Float64, dims, lat, Fill);
    Variable(*root, "lon", GDT_Float64, dims, lon, Fill);
}

std::string Quoted(const std::string& file, const std::string& variable) {
    return "NETCDF:\"" + file + "\":" + variable;
}

TSampleImage Read(const std::string& name) {
    TSampleImage image;
    ReadGdalImage(name, image);
    return image;
}

// Without a format the choice is left to the job, which is what the tests of the default need.
TJobOptions Options(const char* format = nullptr) {
    TJobOptions options;
    options.Resolution = TResolution::Class1km;
    options.Phase = 3;
    options.Geometry = true;
    if (format) ParseFormatText(format, options);
    return options;
}

// A missing key gives a text that can be compared and printed, instead of a null pointer.
std::string Item(const std::vector<TMetadataItem>& items, const std::string& key) {
    const std::string* value = FindMetadataItem(items, key);
    return value ? *value : "(none)";
}

// Size and type are compared first because the byte count comes from a alone. The planes must then
// agree bit for bit, fills included.
bool SamePlanes(const TSampleImage& a, const TSampleImage& b) {
    return a.Width() == b.Width() && a.Height() == b.Height() && a.Type() == b.Type() &&
           std::memcmp(a.Plane(0), b.Plane(0), a.PlaneBytes()) == 0;
}

class NetCDFResults : public testing::Test {
protected:
    // Dir must stay declared before File: members are built in that order, and File's path comes
    // from Dir.
    NetCDFResults() : File(Dir.File("swath.nc")) { WriteSwath(File, true); }
    TTempDir Dir;
    std::string File;
};

TEST_F(NetCDFResults, CarryTheDataAndItsGeolocationCorrectedAlike) {
    const TJobResult job = RunCorrectionJob(Quoted(File, "sst"), Options(), BatchHooks(1));
    ASSERT_TRUE(job.Written) << job.Error;
    // No output was named, so the name is made of the input's, the variable's and the ending of
    // the default format.
    const std::string output = Dir.File("swath.sst.bowfix.nc");
    ASSERT_EQ(job.OutputPath, output);
    EXPECT_EQ(job.Warning, "");

    // Read back through GDAL: the latitudes and longitudes are the engine's correction of
    // the input's, with the data's settings, and the longitudes never pass through 0.
    const TGeolocationImages expected = CorrectGeolocation(
        Read(Quoted(File, "lat")), Read(Quoted(File, "lon")), job.Chosen.Settings, BatchHooks(1));
    const TSampleImage lat = Read(Quoted(output, "lat")), lon = Read(Quoted(output, "lon"));
    EXPECT_TRUE(SamePlanes(lat, expected.Latitude));
    EXPECT_TRUE(SamePlanes(lon, expected.Longitude));
    EXPECT_GT(lat.Width(), Columns);  // Geometry widens them with the data
    for (int y = 0; y < lon.Height(); ++y)
        for (int x = 0; x < lon.Width(); ++x) {
            // Averaging 179.9 and -179.9 as plain numbers would give 0, which this bound catches.
            // The input's own longitudes all lie beyond 178 on either side.
            const double v = lon.RowAs<double>(0, y)[x];
            ASSERT_TRUE(v == Fill || std::abs(v) > 170) << x << "," << y << ": " << v;
        }
    EXPECT_EQ(lat.BandInfo[0].Special.Fill, Fill);
    // The input's lat and lon carry no such attributes, so the job has to add them.
    EXPECT_EQ(Item(lat.BandInfo[0].Metadata, "standard_name"), "latitude");
    EXPECT_EQ(lon.BandInfo[0].Unit, "degrees_east");

    // The data is the GeoTIFF result's, with its attributes and the run's notes.
    TJobOptions tiff = Options("GTiff");
    tiff.Output = Dir.File("same.tif");
    ASSERT_TRUE(RunCorrectionJob(Quoted(File, "sst"), tiff, BatchHooks(1)).Written);
    const TSampleImage sst = Read(Quoted(output, "sst"));
    EXPECT_TRUE(SamePlanes(sst, Read(tiff.Output)));
    const TBandInfo& info = sst.BandInfo[0];
    EXPECT_EQ(info.Special.Fill, -32768);
    EXPECT_EQ(info.Scale, 0.01);
    EXPECT_EQ(info.Offset, 273.15);
    EXPECT_EQ(info.Unit, "K");
    EXPECT_EQ(Item(info.Metadata, "long_name"), "sea surface temperature");
    EXPECT_EQ(Item(info.Metadata, "standard_name"), "sea_surface_temperature");
    EXPECT_EQ(Item(info.Metadata, "coordinates"), "lat lon");
    // GDAL shows a netCDF file's global attributes under this prefix.
    EXPECT_EQ(Item(sst.Metadata, "NC_GLOBAL#Conventions"), "CF-1.8");
    EXPECT_EQ(Item(sst.Metadata, "NC_GLOBAL#BOWMEND_CLASS"), "1km");
    EXPECT_EQ(Item(sst.Metadata, "NC_GLOBAL#BOWMEND_PHASE"), "3");
}

TEST_F(NetCDFResults, AreTheDefaultForGeolocatedNetCdfInputs) {
    const std::string plain = Dir.File("plain.nc");
    WriteSwath(plain, false);
    // Each case pairs an input and the options given with the file expected and whether the
    // warning appears. In the third, the ending of the named output wins over the netCDF default.
    struct TCase {
        std::string Name, Input;
        const char* Format;
        std::string Output;  // "" for the default
        std::string Written;
        bool Said;  // the result says it lost the geolocation
    } cases[] = {
        {"geolocated, nothing named", Quoted(File, "sst"), nullptr, "", "swath.sst.bowfix.nc",
         false},
        {"geolocated, GeoTIFF named", Quoted(File, "sst"), "GTiff", "", "swath.sst.bowfix.tif",
         true},
        {"geolocated, output named", Quoted(File, "sst"), nullptr, "named.tif", "named.tif", true},
        {"no geolocation", Quoted(plain, "sst"), nullptr, "", "plain.sst.bowfix.tif", false},
        {"no geolocation, netCDF named", Quoted(plain, "sst"), "netCDF", "", "plain.sst.bowfix.nc",
         false},
    };
    for (const TCase& c : cases) {
        TJobOptions options = Options(c.Format);
        if (!c.Output.empty()) options.Output = Dir.File(c.Output);
        const TJobResult job = RunCorrectionJob(c.Input, options, BatchHooks(1));
        ASSERT_TRUE(job.Written) << c.Name << ": " << job.Error;
        EXPECT_EQ(job.OutputPath, Dir.File(c.Written)) << c.Name;
        // Compared both ways, so a warning given without cause fails as well as a missing one.
        EXPECT_EQ(job.Warning.find("-of netCDF keeps them") != std::string::npos, c.Said)
            << c.Name << ": " << job.Warning;
    }
}

// What a result says about itself must be true of its pixels: a GeoTIFF keeps no note
// naming coordinates it does not have, and no pointer to the input's arrays.
TEST_F(NetCDFResults, OtherResultsClaimNoGeolocation) {
    const TJobResult job = RunCorrectionJob(Quoted(File, "sst"), Options("GTiff"), BatchHooks(1));
    ASSERT_TRUE(job.Written) << job.Error;
    GDALAllRegister();
    GDALDatasetUniquePtr tiff(GDALDataset::Open(job.OutputPath.c_str(), GDAL_OF_RASTER));
    ASSERT_TRUE(tiff);
    // GDAL keeps the pointers to latitude and longitude arrays in this metadata domain.
    EXPECT_EQ(tiff->GetMetadata("GEOLOCATION"), nullptr);
    // The list ends with a null and is itself null when empty. Items read KEY=value, so the search
    // covers names and values.
    for (char** item = tiff->GetMetadata(); item && *item; ++item)
        EXPECT_EQ(std::strstr(*item, "coordinates"), nullptr) << *item;
    for (char** item = tiff->GetRasterBand(1)->GetMetadata(); item && *item; ++item)
        EXPECT_EQ(std::strstr(*item, "coordinates"), nullptr) << *item;
}

// The arguments pass through the shell, so names holding double quotes need single quotes around
// them. A run must end with 0 within 120 seconds; each call overwrites the log, and only stderr is
// returned.
std::string Cli(const TTempDir& dir, const std::string& arguments) {
    const std::string log = dir.File("log");
    EXPECT_EQ(
        std::system(
            ("timeout 120 " + std::string(BOWMEND_CLI) + " -q " + arguments + " 2>" + log).c_str()),
        0);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The search resumes one character on, so overlapping matches count too: "aa" is in "aaa" twice.
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST_F(NetCDFResults, AGeoTiffOfAGeolocatedInputSaysSoOnce) {
    const std::string said =
        Cli(Dir, "--class 1km --phase 3 -of GTiff '" + Quoted(File, "sst") + "'");
    EXPECT_EQ(Count(said, "not in this GeoTIFF result (-of netCDF keeps them)"), 1u) << said;
    // The default netCDF result keeps the geolocation, so nothing at all may be printed.
    EXPECT_EQ(Cli(Dir, "--class 1km --phase 3 '" + Quoted(File, "sst") + "'"), "");
}

TEST_F(NetCDFResults, TiePointsAreLeftOutWithTheirReason) {
    if (!*BOWMEND_L1BGEN) GTEST_SKIP() << "bowmend-l1bgen was not built";
    const std::string granule = Dir.File("MOD02QKM.A2026349.0450.061.hdf");
    ASSERT_EQ(std::system((std::string(BOWMEND_L1BGEN) + " --scans 2 --frames 60 " + granule +
                           " >/dev/null")
                              .c_str()),
              0);
    const std::string said =
        Cli(Dir, "'HDF4_EOS:EOS_SWATH:\"" + granule + "\":MODIS_SWATH_Type_L1B:EV_250_RefSB'");
    EXPECT_EQ(Count(said, "every 20 rows and 20 columns (tie points), which is not interpolated"),
              1u)
        << said;
    // Without usable geolocation the result is still written, and as a GeoTIFF.
    EXPECT_TRUE(
        std::filesystem::exists(Dir.File("MOD02QKM.A2026349.0450.061.EV_250_RefSB.bowfix.tif")));
}

}  // namespace
}  // namespace bowmend::test
