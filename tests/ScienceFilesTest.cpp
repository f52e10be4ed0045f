// bowmend-cli on science rasters: GeoTIFF and PNG in and out, the 8-bit TIFF equal to
// the BMP path, and a MODIS Level 1B-like granule by its subdataset names.

#include <gdal_priv.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "BMPBuilder.h"
#include "FaultyReader.h"
#include "GDALFixtures.h"
#include "TestFiles.h"
#include "engine/job/CorrectionJob.h"
#include "engine/job/ImageFiles.h"
#include "engine/job/InputReading.h"
#include "raster/gdal/GDALFiles.h"

#ifndef BOWMEND_L1BGEN
// Keeps the tests compiling in a build without the generator. Those that need it look at this name
// first and skip, or leave out their case.
#define BOWMEND_L1BGEN ""
#endif

namespace bowmend::test {
namespace {

namespace fs = std::filesystem;

// Status is the exit code, or -1 where the shell itself did not exit normally. Output holds what
// went to stdout and stderr, in one text.
struct TRun {
    int Status;
    std::string Output;
};

// Runs the command line tool through the shell and waits for it. The arguments are pasted in as
// they are, so the caller must put names with double quotes, such as subdataset names, in single
// quotes. The log is overwritten by each call, so its text belongs to the last run.
TRun Cli(const TTempDir& dir, const std::string& arguments) {
    const std::string log = dir.File("log");
    // timeout ends a run that hangs after 120 seconds with status 124, which none of the tests
    // expects. stderr is joined to stdout only after stdout points at the log, or it would not
    // reach the file.
    const int raw = std::system(
        ("timeout 120 " + std::string(BOWMEND_CLI) + " " + arguments + " >" + log + " 2>&1")
            .c_str());
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
}

TSampleImage ReadSamples(const std::string& path) {
    TSampleImage image;
    ReadGdalImage(path, image);
    return image;
}

TExtBitmap ReadPicture(const std::string& path) {
    TInputImage input;
    OpenInputImage(path, input);
    // std::move is needed: a member named in a return statement is not moved by itself, and the
    // pixels would be copied.
    return std::move(input.Image);
}

// The planes of a 1- or 3-band 8-bit image as the picture the BMP path works on.
void PlanesFromPicture(const TExtBitmap& picture, int bands, TSampleImage& image) {
    // Bands run red, green, blue but a 24-bit line stores blue first, so band b of pixel x is byte
    // 3 * x + 2 - b: for x = 4 the bands 0, 1 and 2 come from bytes 14, 13 and 12. A one-band
    // picture has one byte a pixel.
    image.Allocate(picture.Width(), picture.Height(), bands, TSampleType::UInt8);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            for (int b = 0; b < bands; ++b)
                image.Row(b, y)[x] =
                    bands == 1 ? picture.ScanLine(y)[x] : picture.ScanLine(y)[3 * x + 2 - b];
}

class ScienceFiles : public testing::Test {
protected:
    // gtest builds a new fixture for each test, so each has a directory of its own and can reuse
    // names such as wide.tif.
    TTempDir Dir;
};

// A TIFF of 8-bit samples without fill values comes out with exactly the pixels a BMP of
// the same picture gets: one band as its grey result, three as its colour result.
TEST_F(ScienceFiles, EightBitTiffsGiveThePixelsOfTheBmpPath) {
    for (const int bands : {1, 3}) {
        SCOPED_TRACE(testing::Message() << bands << " bands");
        TExtBitmap picture;
        RandomImage(picture, bands == 1 ? TPixelFormat::pf8bit : TPixelFormat::pf24bit, 677, 130,
                    17 + bands);
        picture.SaveToFile(Dir.File("scene.bmp"));
        TSampleImage planes;
        PlanesFromPicture(picture, bands, planes);
        WriteGdalImage(planes, Dir.File("scene.tif"), TGdalFormat::GeoTIFF);
        // The results are called scene.bowfix.bmp and scene.bowfix.tif in every round, so they are
        // read back before the next options replace them.
        for (const char* options : {"--class 2km --phase 1", "--class 2km --geometry",
                                    "--class 250m --preview --phase 0"}) {
            SCOPED_TRACE(options);
            ASSERT_EQ(Cli(Dir, std::string("-q ") + options + " " + Dir.File("scene.bmp")).Status,
                      0);
            ASSERT_EQ(Cli(Dir, std::string("-q ") + options + " " + Dir.File("scene.tif")).Status,
                      0);
            const TExtBitmap expected = ReadPicture(Dir.File("scene.bowfix.bmp"));
            const TSampleImage result = ReadSamples(Dir.File("scene.bowfix.tif"));
            ASSERT_EQ(result.Bands(), bands);
            ASSERT_EQ(result.Type(), TSampleType::UInt8);
            ASSERT_EQ(result.Width(), expected.Width());
            // The BMP result is read as three bytes a pixel even when its source was grey: with
            // one band, b is 0 and sample x is held against byte 3 * x + 2.
            for (int y = 0; y < result.Height(); ++y)
                for (int x = 0; x < result.Width(); ++x)
                    for (int b = 0; b < bands; ++b)
                        ASSERT_EQ(result.Row(b, y)[x], expected.ScanLine(y)[3 * x + 2 - b])
                            << "band " << b << ", " << x << ", " << y;
        }
    }
}

// Class 4km changes no sample: what the file says of itself comes back, with a note
// of how the result was made, and -o chooses between GeoTIFF and PNG.
TEST_F(ScienceFiles, SixteenBitsComeBackWhole) {
    TSampleImage image;
    image.Allocate(50, 40, 2, TSampleType::UInt16);
    // The values reach far past 8 bits and wrap at 65536: band 1, row 39, column 49 gives 30011 +
    // 38883 + 2989 = 71883, stored as 6347. A loss of the low or high byte would show in the
    // comparison below.
    for (int b = 0; b < 2; ++b)
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 50; ++x)
                image.RowAs<std::uint16_t>(b, y)[x] =
                    static_cast<std::uint16_t>(b * 30011 + y * 997 + x * 61);
    image.BandInfo[0].Description = "reflectance";
    image.BandInfo[1].Unit = "W/m2/sr/um";
    image.BandInfo[0].Special.Fill = 65535;
    SetMetadataItem(image.Metadata, "PLATFORM", "Terra");
    image.Georeference.Transform = std::array<double, 6>{500000, 250, 0, 4000000, 0, -250};
    WriteGdalImage(image, Dir.File("bands.tif"), TGdalFormat::GeoTIFF);
    ASSERT_EQ(Cli(Dir, "-q --class 4km " + Dir.File("bands.tif")).Status, 0);
    const TSampleImage back = ReadSamples(Dir.File("bands.bowfix.tif"));
    ASSERT_EQ(back.Type(), TSampleType::UInt16);
    ASSERT_EQ(back.Bands(), 2);
    for (int b = 0; b < 2; ++b)
        EXPECT_EQ(std::memcmp(back.Plane(b), image.Plane(b), image.PlaneBytes()), 0) << b;
    EXPECT_EQ(back.BandInfo[0].Description, "reflectance");
    EXPECT_EQ(back.BandInfo[1].Unit, "W/m2/sr/um");
    EXPECT_EQ(back.BandInfo[0].Special.Fill, 65535);
    EXPECT_EQ(*FindMetadataItem(back.Metadata, "PLATFORM"), "Terra");
    EXPECT_EQ(*FindMetadataItem(back.Metadata, "BOWMEND_CLASS"), "4km");
    // No geometry was asked for, so each pixel is still where it was and the transform stays
    // valid.
    EXPECT_TRUE(back.Georeference.Transform);

    // Geometry widens the image: the georeference no longer fits and is left out.
    ASSERT_EQ(Cli(Dir, "-q --class 1km --geometry -o " + Dir.File("wide.png") + " " +
                           Dir.File("bands.tif"))
                  .Status,
              0);
    const TSampleImage wide = ReadSamples(Dir.File("wide.png"));
    EXPECT_GT(wide.Width(), 50);
    EXPECT_EQ(wide.Type(), TSampleType::UInt16);
    EXPECT_FALSE(wide.Georeference.Transform);
}

// The remainder runs from 0 to 996, so low + step * 996 must still fit T, as a cast out of range
// is undefined. For uint32 that is 4e9 + 293787630 = 4293787630, under the limit of 4294967295;
// for int32 it is -2e9 + 3984000000 = 1984000000.
template <class T>
void FillRamp(TSampleImage& image, double low, double step) {
    for (int b = 0; b < image.Bands(); ++b)
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x)
                image.RowAs<T>(b, y)[x] =
                    static_cast<T>(low + step * ((x * 7 + y * 13 + b * 101) % 997));
}

// 32-bit integers and doubles, read, corrected and written in their own type: the
// samples the engine gives the image in memory.
TEST_F(ScienceFiles, WideSamplesKeepTheirType) {
    struct Case {
        TSampleType Type;
        void (*Fill)(TSampleImage&, double, double);
        double Low, Step;
    } cases[] = {{TSampleType::UInt32, FillRamp<std::uint32_t>, 4e9, 294967.5},
                 {TSampleType::Int32, FillRamp<std::int32_t>, -2e9, 4e6},
                 {TSampleType::Float64, FillRamp<double>, -1e-3, 1.0 / 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(SampleTypeName(c.Type));
        TSampleImage image, expected;
        image.Allocate(300, 90, 2, c.Type);
        c.Fill(image, c.Low, c.Step);
        // The fill value is taken from band 1 itself, where the ramp stands at (35 + 65 + 101) %
        // 997 = 201. So that band surely holds fill samples, while band 0 has no fill value
        // declared.
        image.BandInfo[1].Special.Fill = image.Sample(1, 5, 5);
        WriteGdalImage(image, Dir.File("wide.tif"), TGdalFormat::GeoTIFF);
        const TRun run = Cli(Dir, "-q --class 1km --geometry " + Dir.File("wide.tif"));
        ASSERT_EQ(run.Status, 0) << run.Output;
        // The same correction in this process, with the settings the tool was given as options. No
        // phase is named on either side.
        CorrectSampleImage(image, expected,
                           {.Resolution = TResolution::Class1km, .CorrectGeometry = true},
                           BatchHooks());
        const TSampleImage back = ReadSamples(Dir.File("wide.bowfix.tif"));
        ASSERT_EQ(back.Type(), c.Type);
        ASSERT_EQ(back.Width(), expected.Width());
        // Compared as bytes, so a double that differs in its last bit fails. Type and width were
        // asserted first, because planes of another size could not be compared this way.
        for (int b = 0; b < 2; ++b)
            EXPECT_EQ(std::memcmp(back.Plane(b), expected.Plane(b), expected.PlaneBytes()), 0)
                << "band " << b;
    }
}

TEST_F(ScienceFiles, Refusals) {
    TSampleImage image;
    image.Allocate(8, 8, 1, TSampleType::Float32);
    WriteGdalImage(image, Dir.File("f.tif"), TGdalFormat::GeoTIFF);
    WriteFileBytes(Dir.File("junk.tif"), Pattern(300));
    // Status 2 is for a command line refused as such, 1 for a file that could not be done: a BMP
    // name for floats is 2, while floats for PNG, which holds only integers, is 1.
    struct Case {
        std::string Arguments;
        int Status;
        std::string Says;
    } cases[] = {
        {"-o " + Dir.File("f.bmp") + " " + Dir.File("f.tif"), 2,
         "written as GeoTIFF (.tif) or PNG"},
        {"-o " + Dir.File("f.png") + " " + Dir.File("f.tif"), 1, "PNG"},
        {Dir.File("junk.tif"), 1, "not recognized as a supported file format"},
        {"'NETCDF:\"/vsicurl/http://example.invalid/x.nc\":v'", 1, "only local files"},
    };
    for (const Case& c : cases) {
        const TRun run = Cli(Dir, "-q " + c.Arguments);
        EXPECT_EQ(run.Status, c.Status) << c.Arguments << ": " << run.Output;
        EXPECT_NE(run.Output.find(c.Says), std::string::npos) << c.Arguments << ": " << run.Output;
    }
}

// A reader that crashes on one dataset fails that file with the reason; the files before
// and after it are written and the run ends with status 1.
TEST_F(ScienceFiles, AReaderThatCrashesFailsItsFileAndTheBatchGoesOn) {
    TExtBitmap picture;
    RandomImage(picture, TPixelFormat::pf24bit, 300, 120, 5);
    picture.SaveToFile(Dir.File("good1.bmp"));
    picture.SaveToFile(Dir.File("good2.bmp"));
    TSampleImage samples;
    samples.Allocate(40, 30, 1, TSampleType::UInt16);
    WriteGdalImage(samples, Dir.File("crashing.tif"), TGdalFormat::GeoTIFF);
    WriteGdalImage(samples, Dir.File("good3.tif"), TGdalFormat::GeoTIFF);
    // Set up after the files are written and kept until the test ends, so the fault is in force
    // for the whole run. Of the four names only crashing.tif contains the word after the colon.
    const TFaultyReader reader("crash@open:crashing");
    // good3.tif needs the GeoTIFF reader again after the crash, so the batch has to get a working
    // one back; the BMPs alone would not show that.
    const TRun run = Cli(Dir, "-q " + Dir.File("good1.bmp") + " " + Dir.File("crashing.tif") + " " +
                                  Dir.File("good2.bmp") + " " + Dir.File("good3.tif"));
    EXPECT_EQ(run.Status, 1) << run.Output;
    EXPECT_NE(run.Output.find(Dir.File("crashing.tif") +
                              ": the GeoTIFF reader crashed on this file (signal 11)"),
              std::string::npos)
        << run.Output;
    for (const char* written : {"good1.bowfix.bmp", "good2.bowfix.bmp", "good3.bowfix.tif"})
        EXPECT_TRUE(fs::exists(Dir.File(written))) << written;
    EXPECT_FALSE(fs::exists(Dir.File("crashing.bowfix.tif")));
}

// One bit changed in a Level 1B-like granule makes GDAL 3.6's HDF4 driver read through a
// null pointer while it opens the field: that file fails, the others are written.
TEST_F(ScienceFiles, AGranuleThatCrashesTheHdf4DriverFailsAlone) {
    if (!*BOWMEND_L1BGEN) GTEST_SKIP() << "bowmend-l1bgen was not built";
    const std::string granule = Dir.File("flipped.hdf");
    ASSERT_EQ(std::system((std::string(BOWMEND_L1BGEN) + " --scans 2 --frames 60 " + granule +
                           " >/dev/null")
                              .c_str()),
              0);
    auto bytes = ReadFileBytes(granule);
    // The index below must lie inside the file: byte 202555 needs a size of at least 202556.
    ASSERT_GT(bytes.size(), 202555u);
    // Flips bit 5 of that byte and leaves the length of the file as it was.
    bytes[202555] ^= 0x20;
    WriteFileBytes(granule, bytes);
    TExtBitmap picture;
    RandomImage(picture, TPixelFormat::pf24bit, 200, 80, 9);
    picture.SaveToFile(Dir.File("good1.bmp"));
    picture.SaveToFile(Dir.File("good2.bmp"));
    // The form is driver, kind, quoted file, swath and field, joined by colons. The double quotes
    // are part of the name, hence the single quotes in the command.
    const std::string field =
        "HDF4_EOS:EOS_SWATH:\"" + granule + "\":MODIS_SWATH_Type_L1B:EV_1KM_RefSB";
    const TRun run =
        Cli(Dir, "-q " + Dir.File("good1.bmp") + " '" + field + "' " + Dir.File("good2.bmp"));
    // A GDAL that no longer crashes on it may read it, or refuse it.
    EXPECT_TRUE(run.Status == 0 || run.Status == 1) << run.Output;
    // With status 1 the message must name the field and the reader, so a failure of one of the
    // BMPs does not pass for it.
    if (run.Status == 1)
        EXPECT_NE(run.Output.find(field + ": the HDF4 reader"), std::string::npos) << run.Output;
    for (const char* written : {"good1.bowfix.bmp", "good2.bowfix.bmp"})
        EXPECT_TRUE(fs::exists(Dir.File(written))) << written;
}

// A netCDF-4 file, which is an HDF5 file, of one 16-bit variable.
void WriteNetCdf4(const std::string& path) {
    // The drivers have to be registered before any is looked up by name, or the lookup gives null.
    GDALAllRegister();
    GDALDatasetUniquePtr memory(
        GetGDALDriverManager()->GetDriverByName("MEM")->Create("", 64, 32, 1, GDT_UInt16, nullptr));
    char format[] = "FORMAT=NC4";
    // GDAL takes options as an array of char pointers that ends in null; format is an array
    // because the pointers are not const.
    char* options[] = {format, nullptr};
    GDALDatasetUniquePtr file(GetGDALDriverManager()->GetDriverByName("netCDF")->CreateCopy(
        path.c_str(), memory.get(), FALSE, options, nullptr, nullptr));
    // The dataset is closed when file is destroyed at the end of this function, which completes it
    // on disk; the caller reads it only after that.
    ASSERT_TRUE(file) << CPLGetLastErrorMsg();
}

// What is wrong with a file is said in words about the file, and nothing the libraries
// print reaches the terminal.
TEST_F(ScienceFiles, DamagedFilesAreToldAsSuch) {
    WriteNetCdf4(Dir.File("whole.nc"));
    auto bytes = ReadFileBytes(Dir.File("whole.nc"));
    bytes.resize(2000);
    WriteFileBytes(Dir.File("cut.h5"), bytes);
    // A whole file with one variable along one dimension: five numbers in a row make no image.
    WriteFileBytes(Dir.File("series.nc"), ClassicNetCdf({{"time", 5}}, {1, 2, 3, 4, 5}));
    struct Case {
        std::string Name;
        std::string Says;
    };
    std::vector<Case> cases = {
        {Dir.File("cut.h5"), "The HDF5 file is cut short: it holds 2000 of its"},
        {Dir.File("series.nc"), "The netCDF file holds no raster image"},
    };
    if (*BOWMEND_L1BGEN) {
        const std::string granule = Dir.File("cut.hdf");
        ASSERT_EQ(std::system((std::string(BOWMEND_L1BGEN) + " --scans 2 --frames 60 " + granule +
                               " >/dev/null")
                                  .c_str()),
                  0);
        auto granuleBytes = ReadFileBytes(granule);
        granuleBytes.resize(30000);
        WriteFileBytes(granule, granuleBytes);
        cases.push_back({"HDF4_EOS:EOS_SWATH:\"" + granule + "\":MODIS_SWATH_Type_L1B:EV_1KM_RefSB",
                         "The HDF4 file is cut short: it holds 30000 of its"});
    }
    for (const Case& c : cases) {
        const TRun run = Cli(Dir, "-q '" + c.Name + "'");
        EXPECT_EQ(run.Status, 1) << c.Name;
        // rfind from position 0 matches only at the start, so nothing may come before the tool's
        // own message.
        EXPECT_EQ(run.Output.rfind("bowmend-cli: " + c.Name + ": ", 0), 0u) << run.Output;
        EXPECT_NE(run.Output.find(c.Says), std::string::npos) << run.Output;
        // One line break means one message: a line printed by GDAL or the HDF libraries would make
        // it two.
        EXPECT_EQ(std::count(run.Output.begin(), run.Output.end(), '\n'), 1) << run.Output;
    }
}

// A local file whose name looks like a subdataset name is that file, and its result
// lies beside it under its own name.
TEST_F(ScienceFiles, ALocalFileNamedLikeADatasetIsThatFile) {
    fs::create_directory(Dir.File("sub"));
    TSampleImage image;
    image.Allocate(40, 30, 1, TSampleType::UInt16);
    WriteGdalImage(image, Dir.File("sub/x:\"y\".tif"), TGdalFormat::GeoTIFF);
    const TRun run = Cli(Dir, "'" + Dir.File("sub/x:\"y\".tif") + "'");
    EXPECT_EQ(run.Status, 0) << run.Output;
    EXPECT_TRUE(fs::exists(Dir.File("sub/x:\"y\".bowfix.tif"))) << run.Output;
    // This path is relative to the working directory, not to Dir: a result named from parts of the
    // file's name must not turn up there.
    EXPECT_FALSE(fs::exists("y..tif.bowfix.tif"));
}

// A Level 1B field by its subdataset name: its class from the name, phase 0, a 16-bit
// result named after the granule and the field, and no value above the valid range that
// was not in the field already.
TEST_F(ScienceFiles, Level1BFieldsByTheirSubdatasetNames) {
    if (!*BOWMEND_L1BGEN) GTEST_SKIP() << "bowmend-l1bgen was not built";
    // One granule serves fields of three classes, so its name cannot decide the class.
    const std::string granule = Dir.File("MOD02QKM.A2026349.0450.061.hdf");
    ASSERT_EQ(
        std::system((std::string(BOWMEND_L1BGEN) + " --scans 4 --frames 120 " + granule).c_str()),
        0);
    struct Case {
        const char* Field;
        const char* Class;
        int Bands;
    } cases[] = {
        {"EV_250_RefSB", "250m", 2}, {"EV_500_RefSB", "500m", 5}, {"EV_1KM_RefSB", "1km", 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Field);
        const std::string name =
            "HDF4_EOS:EOS_SWATH:\"" + granule + "\":MODIS_SWATH_Type_L1B:" + c.Field;
        const TRun run = Cli(Dir, "--geometry '" + name + "'");
        ASSERT_EQ(run.Status, 0) << run.Output;
        // The extension .hdf is dropped and the field's name put in its place, so results of
        // several fields from one granule do not overwrite each other.
        const std::string output =
            Dir.File(std::string("MOD02QKM.A2026349.0450.061.") + c.Field + ".bowfix.tif");
        EXPECT_NE(run.Output.find("File saved to: " + output), std::string::npos) << run.Output;
        // The field names its phase: the pixels are not asked.
        EXPECT_NE(run.Output.find(name + ": " + c.Class + " (field) phase 0 (field)"),
                  std::string::npos)
            << run.Output;
        const TSampleImage source = ReadSamples(name), result = ReadSamples(output);
        EXPECT_EQ(result.Type(), TSampleType::UInt16);
        EXPECT_EQ(result.Bands(), c.Bands);
        EXPECT_EQ(*FindMetadataItem(result.Metadata, "BOWMEND_CLASS"), c.Class);
        EXPECT_EQ(*FindMetadataItem(result.Metadata, "BOWMEND_PHASE"), "0");
        for (int b = 0; b < result.Bands(); ++b) {
            // The special codes found in this band. Blending one with a measured value makes a
            // false code: 65535 and 1000 at equal weights would give about 33268, which is above
            // 32767 and fails below unless the source band holds it too.
            std::set<std::uint16_t> special;
            for (int y = 0; y < source.Height(); ++y)
                for (int x = 0; x < source.Width(); ++x)
                    if (const auto v = source.RowAs<std::uint16_t>(b, y)[x]; v > 32767)
                        special.insert(v);
            // Geometry changes the width, so a result sample has no source sample at the same
            // place; it is looked up by value among the whole band's codes.
            for (int y = 0; y < result.Height(); ++y)
                for (int x = 0; x < result.Width(); ++x)
                    if (const auto v = result.RowAs<std::uint16_t>(b, y)[x]; v > 32767) {
                        ASSERT_TRUE(special.count(v)) << "band " << b << " made " << v;
                    }
        }
    }
}

// A Level 1B field is a whole number of scans tall and begins a scan on row 0: its last
// scan is corrected as that scan alone would be, not made fill (or copies of one row).
TEST_F(ScienceFiles, TheLastScanOfALevel1BFieldIsCorrected) {
    if (!*BOWMEND_L1BGEN) GTEST_SKIP() << "bowmend-l1bgen was not built";
    const std::string granule = Dir.File("MOD02.last.hdf");
    ASSERT_EQ(
        std::system((std::string(BOWMEND_L1BGEN) + " --scans 3 --frames 60 " + granule).c_str()),
        0);
    for (const char* field : {"EV_250_RefSB", "EV_1KM_RefSB"}) {
        SCOPED_TRACE(field);
        const std::string name =
            "HDF4_EOS:EOS_SWATH:\"" + granule + "\":MODIS_SWATH_Type_L1B:" + field;
        const std::string output = Dir.File(std::string(field) + ".tif");
        const TRun run = Cli(Dir, "-o " + output + " '" + name + "'");
        ASSERT_EQ(run.Status, 0) << run.Output;
        const TSampleImage source = ReadSamples(name), result = ReadSamples(output);
        // The granule has 3 scans, so a third of the height is one scan: 120 rows give s = 40 and
        // top = 80, 30 rows give 10 and 20.
        const int s = result.Height() / 3, top = result.Height() - s;
        ASSERT_EQ(result.Height() % s, 0);
        ASSERT_TRUE(s == 40 || s == 10);
        TSampleImage last, alone;
        last.Allocate(source.Width(), s, source.Bands(), source.Type());
        // The fill value and valid range come along; without them the lone scan would be corrected
        // as if it had no special values.
        last.BandInfo = source.BandInfo;
        for (int b = 0; b < source.Bands(); ++b)
            for (int y = 0; y < s; ++y)
                std::memcpy(last.Row(b, y), source.Row(b, top + y), source.RowBytes());
        CorrectSampleImage(
            last, alone,
            {.Resolution = s == 40 ? TResolution::Class250m : TResolution::Class1km, .Phase = 0},
            BatchHooks(2));
        for (int b = 0; b < result.Bands(); ++b) {
            std::size_t fill = 0;
            for (int y = 0; y < s; ++y) {
                ASSERT_EQ(std::memcmp(result.Row(b, top + y), alone.Row(b, y), result.RowBytes()),
                          0)
                    << "band " << b << ", row " << top + y;
                fill += static_cast<std::size_t>(
                    std::count(result.RowAs<std::uint16_t>(b, top + y),
                               result.RowAs<std::uint16_t>(b, top + y) + result.Width(), 65535));
            }
            // The comparison alone would pass if both results were fill. For 10 rows of 60
            // samples, fewer than 300 may be fill.
            EXPECT_LT(fill, std::size_t(s) * result.Width() / 2) << "band " << b;
            // Catches copies of one row, which the comparison with the lone scan would also let
            // through if both were made that way.
            EXPECT_NE(
                std::memcmp(result.Row(b, top), result.Row(b, top + s - 1), result.RowBytes()), 0)
                << "band " << b << ": the last scan is one row repeated";
        }
    }
}

// GDAL's conventions for the output: -of names the format whatever the name, -co passes
// creation options (checked against the format before anything is read), -b picks bands
// in order, and Geometry says that it left the georeference out.
TEST_F(ScienceFiles, GdalConventionsForTheOutput) {
    TSampleImage image = RandomSampleImage(TSampleType::UInt16, 3, 120, 300, 9);
    image.Georeference.Transform = {{10, 0.25, 0, 50, 0, -0.25}};
    const std::string source = Dir.File("three.tif");
    WriteGdalImage(image, source, TGdalFormat::GeoTIFF);
    const auto opened = [](const std::string& path) {
        return GDALDatasetUniquePtr(GDALDataset::Open(path.c_str(), GDAL_OF_RASTER));
    };

    TRun run = Cli(Dir, "-q --class 1km -of PNG -o " + Dir.File("png.tif") + " " + source);
    ASSERT_EQ(run.Status, 0) << run.Output;
    // Byte 1 of a PNG is the letter P, while a TIFF begins with II or MM.
    EXPECT_EQ(ReadFileBytes(Dir.File("png.tif"))[1], 'P') << "not a PNG";

    // As many bands as an L1B field, where GDAL's own threads once spoke on stderr.
    const std::string fifteen = Dir.File("fifteen.tif");
    WriteGdalImage(RandomSampleImage(TSampleType::UInt16, 15, 120, 40, 5), fifteen,
                   TGdalFormat::GeoTIFF);
    run = Cli(Dir, "-q --class 1km -of cog " + fifteen);
    ASSERT_EQ(run.Status, 0) << run.Output;
    // With -q a good run prints nothing at all, so any stray line from a library fails here.
    EXPECT_EQ(run.Output, "");
    auto cog = opened(Dir.File("fifteen.bowfix.tif"));
    ASSERT_TRUE(cog);
    EXPECT_STREQ(cog->GetMetadataItem("LAYOUT", "IMAGE_STRUCTURE"), "COG");

    run = Cli(Dir, "-q --class 1km -co COMPRESS=LZW -co TILED=NO -o " + Dir.File("lzw.tif") + " " +
                       source);
    ASSERT_EQ(run.Status, 0) << run.Output;
    auto lzw = opened(Dir.File("lzw.tif"));
    ASSERT_TRUE(lzw);
    EXPECT_STREQ(lzw->GetMetadataItem("COMPRESSION", "IMAGE_STRUCTURE"), "LZW");
    int blockWidth = 0, blockHeight = 0;
    lzw->GetRasterBand(1)->GetBlockSize(&blockWidth, &blockHeight);
    // A strip is as wide as the image. TIFF tiles are multiples of 16 wide, and 120 is not one, so
    // this width cannot be a tile's.
    EXPECT_EQ(blockWidth, 120) << "strips, not tiles";

    const std::string all = Dir.File("all.tif"), picked = Dir.File("picked.tif");
    ASSERT_EQ(Cli(Dir, "-q --class 1km -o " + all + " " + source).Status, 0);
    run = Cli(Dir, "-q --class 1km -b 3 -b 1 -o " + picked + " " + source);
    ASSERT_EQ(run.Status, 0) << run.Output;
    const TSampleImage whole = ReadSamples(all), bands = ReadSamples(picked);
    ASSERT_EQ(bands.Bands(), 2);
    // -b counts from 1 and planes from 0: -b 3 is plane 2 and becomes the first output band, -b 1
    // is plane 0 and becomes the second.
    for (auto [from, to] : {std::pair{2, 0}, std::pair{0, 1}})
        EXPECT_EQ(std::memcmp(whole.Plane(from), bands.Plane(to), whole.PlaneBytes()), 0)
            << "band " << from + 1;

    run = Cli(Dir, "--class 1km --geometry -o " + Dir.File("wide.tif") + " " + source);
    ASSERT_EQ(run.Status, 0) << run.Output;
    EXPECT_NE(run.Output.find("carries no georeferencing"), std::string::npos) << run.Output;
    auto wide = opened(Dir.File("wide.tif"));
    double transform[6];
    EXPECT_NE(wide->GetGeoTransform(transform), CE_None);

    const std::string jpeg = Dir.File("swath.jpg");
    TExtBitmap picture;
    picture.Allocate(64, 40, TPixelFormat::pf24bit);
    WriteResultImage(picture, jpeg, TImageKind::Jpeg);
    // -b 0 is wrong in itself and gives 2; -b 4 can be judged only once the file tells its 3
    // bands, so it counts as a failure of that file and gives 1.
    struct TRefusal {
        std::string Arguments;
        int Status;
        std::string Says;
    } refusals[] = {
        {"-co FOO=BAR " + source, 2, "does not support creation option FOO"},
        {"-co COMPRESS=ZTSD " + source, 2, "'ZTSD' is an unexpected value for COMPRESS"},
        {"-co COMPRESS " + source, 2, "a creation option is KEY=VALUE"},
        {"-of PNG -co TILED=YES " + source, 2, "creation options for PNG"},
        {"-of WEBP " + source, 2, "unknown format \"WEBP\""},
        {"-of JPEG " + source, 2, "the format JPEG was named"},
        {"-b 0 " + source, 2, "a band is a whole number from 1"},
        {"-b 4 " + source, 1, "there is no band 4: the image has 3 bands"},
        {"-co COMPRESS=LZW " + jpeg, 2, "for science rasters"},
    };
    for (const TRefusal& r : refusals) {
        run = Cli(Dir, "-q --class 1km " + r.Arguments);
        EXPECT_EQ(run.Status, r.Status) << r.Arguments << ": " << run.Output;
        EXPECT_NE(run.Output.find(r.Says), std::string::npos) << r.Arguments << ": " << run.Output;
    }
}

}  // namespace
}  // namespace bowmend::test
