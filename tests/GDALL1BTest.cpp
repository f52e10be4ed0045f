// The MODIS Level 1B-like HDF4 file from bowmend-l1bgen, read through GDAL: every field
// is named and opens, with its 16-bit samples, special values and attributes as the
// generator made them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "GDALFixtures.h"
#include "TestFiles.h"
#include "platform/Exceptions.h"
#include "raster/gdal/GDALFiles.h"
#include "tools/L1BScene.h"

#ifndef BOWMEND_L1BGEN
#define BOWMEND_L1BGEN ""
#endif

namespace bowmend::test {
namespace {

using tools::L1BFields;

// Small, so that the generator runs in a moment; the same options as the files below.
const tools::TL1BSceneOptions Scene{.Scans = 3, .Frames = 40, .Seed = 5};

// The suite shares one temporary folder and one granule computed in this process with the Scene
// options. Tests run the generator program with the same options, read its file through GDAL and
// compare the result with that granule, so writing and reading are checked together. Changing the
// options in one place only makes the samples differ.
class GdalL1BTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Without a generator path nothing is allocated: Dir stays null, and that is the sign
        // SetUp looks for.
        if (!*BOWMEND_L1BGEN) return;
        Dir = new TTempDir;
        Granule = new tools::TL1BGranule(tools::MakeL1BGranule(Scene));
    }
    static void TearDownTestSuite() {
        // Reached with null pointers too, when SetUpTestSuite returned early; deleting null does
        // nothing.
        delete Granule;
        delete Dir;
    }
    void SetUp() override {
        // A skip in SetUp keeps the test's body from running, which matters because the bodies
        // dereference Dir and Granule unchecked.
        if (!Dir) GTEST_SKIP() << "bowmend-l1bgen was not built";
    }

    static std::string Generated(const std::string& name, const std::string& options) {
        const std::string path = Dir->File(name);
        const std::string command =
            std::string(BOWMEND_L1BGEN) + " --scans 3 --frames 40 --seed 5 " + options + " " + path;
        // EXPECT rather than ASSERT, since an ASSERT can't return from a function that has a value
        // to give. After a failure the path still goes back and the caller's read fails in turn.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return path;
    }

    static std::string SwathName(const std::string& file, int field) {
        // The field is an index into L1BFields, and the quotes around the file name belong to the
        // subdataset name.
        return "HDF4_EOS:EOS_SWATH:\"" + file +
               "\":MODIS_SWATH_Type_L1B:" + std::string(L1BFields[std::size_t(field)].Name);
    }

    // The field as the generator computed it, with the attributes it gave it.
    static void ExpectField(const TSampleImage& image, int field) {
        const tools::TL1BFieldLayout& l = L1BFields[std::size_t(field)];
        SCOPED_TRACE(std::string(l.Name));
        // Type and shape are asserted first, because the comparison below takes its length and its
        // offsets from the image. A failed ASSERT leaves only this helper; the calling test goes
        // on.
        ASSERT_EQ(image.Type(), TSampleType::UInt16);
        ASSERT_EQ(image.Bands(), l.Bands);
        ASSERT_EQ(image.Width(), Granule->Columns(field));
        ASSERT_EQ(image.Height(), Granule->Rows(field));
        const auto& samples = Granule->Samples[std::size_t(field)];
        for (int b = 0; b < l.Bands; ++b) {
            // The granule holds a field's bands one after another as 16-bit samples, while
            // PlaneBytes counts bytes, hence the division by 2. With planes of 38400 bytes, band 1
            // would start at sample 19200.
            EXPECT_EQ(std::memcmp(image.Plane(b),
                                  samples.data() + std::size_t(b) * image.PlaneBytes() / 2,
                                  image.PlaneBytes()),
                      0)
                << "band " << b;
            const TSpecialValues& s = image.BandInfo[std::size_t(b)].Special;
            EXPECT_EQ(s.Fill, 65535);
            EXPECT_EQ(s.ValidMin, 0);
            EXPECT_EQ(s.ValidMax, 32767);
            // 65535 is the fill itself. 65533 and 65531 are not, but lie above ValidMax 32767, so
            // they have to count as special for being out of range.
            for (double special : {65535.0, 65533.0, 65531.0}) EXPECT_TRUE(s.IsSpecial(special));
        }
        for (const char* key :
             {"SHORTNAME", "band_names", "reflectance_scales", "reflectance_offsets",
              "radiance_scales", "radiance_offsets", "valid_range", "_FillValue"})
            EXPECT_TRUE(FindMetadataItem(image.Metadata, key)) << key;
        EXPECT_EQ(*FindMetadataItem(image.Metadata, "band_names"), l.BandNames);
        EXPECT_EQ(*FindMetadataItem(image.Metadata, "valid_range"), "0, 32767");
    }

    // A point every 5 km: at the centre of 1 km pixel 2, 7, 12, ... in 250 m pixels.
    static void ExpectGeolocation(const TGeoreference& georeference) {
        const int rows = Granule->GeoRows(), columns = Granule->GeoColumns();
        // The count has to match before the loops index the points, which are stored row by row as
        // the granule's latitudes and longitudes are.
        ASSERT_EQ(georeference.ControlPoints.size(), std::size_t(rows * columns));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const TGroundControlPoint& p =
                    georeference.ControlPoints[std::size_t(r * columns + c)];
                const std::size_t i = std::size_t(r * columns + c);
                // A 1 km pixel is four 250 m pixels wide. Pixel 2 covers 8 to 11, whose middle is
                // 9.5 when whole numbers are pixel centres; pixel 7 covers 28 to 31 with its
                // middle at 29.5, which is 20 further on. Lines follow the same rule.
                EXPECT_EQ(p.Pixel, 9.5 + 20 * c);
                EXPECT_EQ(p.Line, 9.5 + 20 * r);
                EXPECT_EQ(p.X, Granule->Longitude[i]);
                EXPECT_EQ(p.Y, Granule->Latitude[i]);
            }
    }

    // Both are owned by the suite: made in SetUpTestSuite, deleted in TearDownTestSuite, and null
    // when there is no generator.
    static TTempDir* Dir;
    static tools::TL1BGranule* Granule;
};
TTempDir* GdalL1BTest::Dir = nullptr;
tools::TL1BGranule* GdalL1BTest::Granule = nullptr;

std::size_t Count(const std::vector<std::uint16_t>& samples, std::uint16_t value) {
    return static_cast<std::size_t>(std::count(samples.begin(), samples.end(), value));
}

// Looks at the computed granule alone, without a file. If it held no special values, the
// comparisons in the other tests would pass without having tried them.
TEST_F(GdalL1BTest, TheGeneratorMakesEverySpecialValue) {
    EXPECT_GT(Count(Granule->Samples[0], tools::L1BSaturated), 0u);
    EXPECT_GT(Count(Granule->Samples[2], tools::L1BDeadDetector), 0u);
    for (const auto& samples : Granule->Samples) {
        EXPECT_GT(Count(samples, tools::L1BFillValue), 0u);
        // Fewer than one sample in twenty: a field of 19200 samples may hold at most 959 saturated
        // ones.
        EXPECT_LT(Count(samples, tools::L1BSaturated), samples.size() / 20) << "only a few";
    }
}

TEST_F(GdalL1BTest, SwathListsEveryFieldAndEachOpens) {
    const std::string file = Generated("MOD02.A2026349.hdf", "");
    std::vector<std::string> expected;
    for (int f = 0; f < 3; ++f) expected.push_back(SwathName(file, f));
    // The order counts as well: subdatasets have to come in the order of L1BFields, since the loop
    // below takes name f for field f.
    EXPECT_EQ(GdalSubdatasetNames(file), expected);

    TSampleImage image;
    try {
        // A file of several fields must be refused, with a message that holds every subdataset
        // name so that the user can pick one. Coming back from this call without an exception is
        // the failure.
        ReadGdalImage(file, image);
        ADD_FAILURE() << "a container of three fields opened by its file name";
    } catch (const EInvalidGraphic& e) {
        for (const std::string& name : expected)
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    }
    for (int f = 0; f < 3; ++f) {
        ReadGdalImage(expected[std::size_t(f)], image);
        ExpectField(image, f);
        // Only the 250 m field is mapped to the geolocation.
        if (f == 0)
            ExpectGeolocation(image.Georeference);
        else
            EXPECT_TRUE(image.Georeference.ControlPoints.empty());
    }
    // The prefix ends in a dot, so the HDF file itself doesn't match, while a side file such as
    // one ending in .hdf.aux.xml does.
    for (const auto& entry : std::filesystem::directory_iterator(Dir->Path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("MOD02.A2026349.hdf."))
            << "reading left a side file: " << entry.path();
}

TEST_F(GdalL1BTest, AFieldComesBackFromGeoTiffBitForBit) {
    const std::string file = Generated("MOD02.roundtrip.hdf", "");
    TSampleImage field;
    ReadGdalImage(SwathName(file, 0), field);
    const std::string tiff = Dir->File("EV_250_RefSB.tif");
    // Written before field is edited below, so the control point names and the GEOLOCATION items
    // do reach the writer. The edits then turn field into what should come back.
    WriteGdalImage(field, tiff, TGdalFormat::GeoTIFF);
    TSampleImage read;
    ReadGdalImage(tiff, read);
    // GeoTIFF numbers control points itself.
    for (std::size_t i = 0; i < field.Georeference.ControlPoints.size(); ++i)
        field.Georeference.ControlPoints[i].Id = std::to_string(i + 1);
    // The geolocation arrays' names are read, never written: they name the input's arrays.
    std::erase_if(field.Metadata,
                  [](const TMetadataItem& item) { return item.Domain == "GEOLOCATION"; });
    ExpectSameImage(field, read);
    // Compared with the generator's samples too, not just with the first read, so a mistake shared
    // by both reads would still show.
    ExpectField(read, 0);
}

TEST_F(GdalL1BTest, PlainScientificDatasetsOpenByTheirNames) {
    const std::string file = Generated("plain.hdf", "--plain");
    const std::vector<std::string> names = GdalSubdatasetNames(file);
    // Asserted before names is indexed. In this layout a dataset is named by its number in the
    // file, and the three fields come first as 0, 1 and 2.
    ASSERT_EQ(names.size(), 5u) << "three fields, Latitude and Longitude";
    for (int f = 0; f < 3; ++f) {
        EXPECT_EQ(names[std::size_t(f)], "HDF4_SDS:UNKNOWN:\"" + file + "\":" + std::to_string(f));
        TSampleImage image;
        ReadGdalImage(names[std::size_t(f)], image);
        ExpectField(image, f);
    }
}

TEST_F(GdalL1BTest, AFileOfOneDatasetOpensByItsFileName) {
    for (const char* layout : {"", "--plain"}) {
        const std::string file = Generated(std::string("one") + layout + ".hdf",
                                           std::string(layout) + " --field EV_500_RefSB");
        SCOPED_TRACE(file);
        // A file of one dataset may list that one or nothing at all; both are accepted, as long as
        // the file name alone opens it below.
        EXPECT_LE(GdalSubdatasetNames(file).size(), 1u);
        TSampleImage image;
        ReadGdalImage(file, image);
        // EV_500_RefSB has to be entry 1 of L1BFields for this comparison to hold.
        ExpectField(image, 1);
    }
}

// GDAL's own reading of the file, as any reader of its geolocation sees it.
std::string GeolocationItem(GDALDatasetH dataset, const char* key) {
    // GDAL gives null for a missing item. It becomes an empty text, so the comparison fails with a
    // message instead of building a string from null.
    const char* value = GDALGetMetadataItem(dataset, key, "GEOLOCATION");
    return value ? value : "";
}

TEST_F(GdalL1BTest, GeolocationAtEverySampleOfAFieldMapsOneToOneAndShowsTheBowTie) {
    for (const char* field : {"", " --field EV_250_RefSB"}) {
        const std::string file = Generated(std::string("full") + (*field ? "-one" : "") + ".hdf",
                                           std::string("--geolocation 250m") + field);
        SCOPED_TRACE(file);
        // This test calls GDAL directly in its own process, so the drivers must be registered here
        // before GDALOpen. Registering again on the second round is harmless.
        GDALAllRegister();
        const GDALDatasetH data = GDALOpen(SwathName(file, 0).c_str(), GA_ReadOnly);
        ASSERT_NE(data, nullptr);
        // Offset 0 and step 1 together say that geolocation sample i belongs to pixel i, with
        // nothing to interpolate.
        for (const char* key : {"LINE_OFFSET", "PIXEL_OFFSET"})
            EXPECT_EQ(GeolocationItem(data, key), "0") << key;
        for (const char* key : {"LINE_STEP", "PIXEL_STEP"})
            EXPECT_EQ(GeolocationItem(data, key), "1") << key;
        const GDALDatasetH lat = GDALOpen(GeolocationItem(data, "Y_DATASET").c_str(), GA_ReadOnly);
        ASSERT_NE(lat, nullptr);
        const int rows = Granule->Rows(0), columns = Granule->Columns(0);
        ASSERT_EQ(GDALGetRasterXSize(lat), columns);
        ASSERT_EQ(GDALGetRasterYSize(lat), rows);
        std::vector<double> latitude(std::size_t(rows) * std::size_t(columns));
        ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(lat, 1), GF_Read, 0, 0, columns, rows,
                               latitude.data(), columns, rows, GDT_Float64, 0, 0),
                  CE_None);
        GDALClose(lat);
        GDALClose(data);
        // Northwards along every column; at the edge each scan starts behind where the
        // one before ended, at nadir just beyond it.
        auto at = [&](int row, int column) {
            return latitude[std::size_t(row) * std::size_t(columns) + std::size_t(column)];
        };
        // A scan is 40 rows of 250 m pixels, so three scans meet at rows 40 and 80. Row 40 must
        // lie south of row 39 in column 0, where scans overlap, but north of it in the middle
        // column.
        for (int boundary = 40; boundary < rows; boundary += 40) {
            EXPECT_LT(at(boundary, 0), at(boundary - 1, 0)) << "row " << boundary;
            EXPECT_GT(at(boundary, columns / 2), at(boundary - 1, columns / 2))
                << "row " << boundary;
        }
    }
}

}  // namespace
}  // namespace bowmend::test
