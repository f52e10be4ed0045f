// What file names decide: acceptance, reading, the class guess, the output name and the
// name another folder reads an input by.

#include <gtest/gtest.h>

#include <filesystem>

#include "TestFiles.h"
#include "engine/job/DatasetNames.h"
#include "engine/job/FileRules.h"
#include "engine/job/Plan.h"
#include "platform/Exceptions.h"

namespace bowmend {
namespace {

// The two questions are separate: a JPEG name is accepted but not read as BMP. Case is ignored,
// and only the last extension of the last path part counts.
TEST(FileRules, AcceptedFilesAndHowTheyAreRead) {
    struct Case {
        const char* path;
        bool accepted, bmp;
    } cases[] = {{"scene.Bmp", true, true},
                 {"scene.jpeg", true, false},
                 {"SCENE.JPG", true, false},
                 {"scene.jpe", false, false},
                 {"scene.tif", false, false},
                 {"scene.bmp.txt", false, false},
                 {"scene", false, false},
                 {"dir.bmp/scene", false, false},
                 {"/data/x.y/scene.BMP", true, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsAcceptedImageFile(c.path), c.accepted) << c.path;
        EXPECT_EQ(IsBmpFile(c.path), c.bmp) << c.path;
    }
    // Only ASCII letters change; the two UTF-8 bytes between them must pass through whole. The
    // escape \xA9 ends before z because z is no hex digit; a letter from a to f there would be
    // read as part of it.
    EXPECT_EQ(UpperCaseAscii("a\xC3\xA9z"), "A\xC3\xA9Z");
    EXPECT_EQ(ExtractFileName("/a/b.c/name.ext"), "name.ext");
}

// A container's folder or file name that looks like a coordinate never makes its
// fields one.
TEST(FileRules, GeolocationFieldsByTheirLastPart) {
    // What counts is the text after the last colon or slash, compared whole and without regard to
    // case. So \"lat/lon.nc\":sst is judged by sst, and lat_bnds or latency don't pass for
    // starting with lat.
    const struct {
        const char* name;
        bool geolocation;
    } cases[] = {{"lat", true},
                 {"LON", true},
                 {"Latitude", true},
                 {"longitude", true},
                 {"NETCDF:\"granule.nc\":lat", true},
                 {"HDF5:\"g.h5\"://geolocation_data/Longitude", true},
                 {"HDF4_EOS:EOS_SWATH:\"MOD021KM.hdf\":MODIS_SWATH_Type_L1B:Latitude", true},
                 {"NETCDF:\"lat/lon.nc\":sst", false},
                 {"NETCDF:\"/data/lat:\":sea_surface_temperature", false},
                 {"NETCDF:\"latitude.nc\":lat_bnds", false},
                 {"platform", false},
                 {"latency", false},
                 {"", false}};
    for (const auto& c : cases) EXPECT_EQ(IsGeolocationField(c.name), c.geolocation) << c.name;
}

TEST(FileRules, ResolutionGuess) {
    constexpr auto Name = TSettingSource::Name, Width = TSettingSource::Width,
                   None = TSettingSource::Default;
    // A width that decides beats the name: 5416 gives index 0 though the name says 1km. Otherwise
    // the name is searched for 1km, 2km or 4km, even when another tag stands before or after it,
    // as in a.4km.jpg.250m.jpg. A 250m tag alone gives nothing, and neither does a tag in a folder
    // name.
    struct Case {
        const char* path;
        int width, expected;  // -1: nothing says
        TSettingSource from;
    } cases[] = {
        {"/d/terra.2km.jpg", 1000, 3, Name},      {"/d/TERRA.1KM.JPG", 1000, 2, Name},
        {"/d/terra.250m.bmp", 1000, -1, None},    {"/d/x.250m.j.4km.jpg", 1000, 4, Name},
        {"/d/a.4km.jpg.250m.jpg", 1000, 4, Name}, {"/d/t.1km.jpg/scene.jpg", 1000, -1, None},
        {"/d/t.1km.jpg", 5416, 0, Width},         {"/d/t.4km.jpg", 8192, 0, Width},
        {"/d/scene.jpg", 1234, -1, None},
    };
    for (const Case& c : cases) {
        const TClassGuess guess = GuessClassFromFile(c.path, c.width);
        // Where nothing decides, the resolution maps to -1 and the source must be Default, so a
        // caller can tell a guess from none.
        EXPECT_EQ(IndexOf(guess.Resolution), c.expected) << c.path;
        EXPECT_EQ(guess.From, c.from) << c.path;
    }
}

TEST(FileRules, OutputNextToTheInput) {
    // The last extension is replaced, so scan.250m.jpg keeps its 250m. A dot in a folder name is
    // no extension, and an empty source leaves just the suffix.
    struct Case {
        const char* source;
        bool bmp;
        const char* output;
    } cases[] = {{"/data/pass.BMP", true, "/data/pass.bowfix.bmp"},
                 {"/data/scan.250m.jpg", false, "/data/scan.250m.bowfix.jpg"},
                 {"/data.d/noext", false, "/data.d/noext.bowfix.jpg"},
                 {"", false, ".bowfix.jpg"}};
    for (const Case& c : cases) EXPECT_EQ(OutputFileName(c.source, c.bmp), c.output);
}

TEST(FileRules, WindowsDeviceNames) {
    // The last path part is compared up to its first dot, without regard to case or a space before
    // that dot: prn.tar.gz is a device and out.nul is not. COM and LPT need exactly one digit from
    // 1 to 9, and the superscript one, bytes C2 B9, counts as such a digit. A folder named nul
    // doesn't matter.
    struct Case {
        const char* path;
        bool device;
    } cases[] = {{"NUL.bmp", true},      {"con.jpg", true},       {"Aux", true},
                 {"prn.tar.gz", true},   {"/out/COM1.tif", true}, {"lpt9.png", true},
                 {"NUL .bmp", true},     {"CONOUT$.jpg", true},   {"COM\xC2\xB9.jpg", true},
                 {"COM0.jpg", false},    {"LPT10.jpg", false},    {"COM.jpg", false},
                 {"NULL.bmp", false},    {"xNUL.bmp", false},     {"NUL_.bmp", false},
                 {"nul/out.bmp", false}, {"out.nul", false},      {".bmp", false}};
    for (const Case& c : cases) EXPECT_EQ(IsReservedDeviceName(c.path), c.device) << c.path;
}

// A device named as the output is refused before the input is opened, where the system
// keeps the names; elsewhere they are plain file names, and the missing input speaks.
TEST(FileRules, ADeviceNamedAsTheOutputIsRefusedBeforeTheInputIsRead) {
    test::TTempDir dir;
    for (const char* name : {"NUL.bmp", "CON.jpg", "lpt1.tif", "Aux"}) {
        TJobOptions options;
        options.Output = dir.File(name);
        try {
            // The input is never created, so planning has to fail on every system. Which error
            // comes shows which check ran first.
            PlanFile(dir.File("missing.jpg"), options);
            ADD_FAILURE() << name << " planned";
        } catch (const Exception& e) {
            // Kind and message are both checked, since the kind Output alone would not show that
            // the device name was the reason.
            const TErrorKind expected =
                DeviceNamesReserved() ? TErrorKind::Output : TErrorKind::NoSuchFile;
            EXPECT_EQ(e.Kind(), expected) << name << ": " << e.what();
            if (DeviceNamesReserved()) {
                EXPECT_NE(std::string(e.what()).find("is a device"), std::string::npos) << e.what();
            }
        }
    }
}

// The names a process in another folder reads the same inputs by.
TEST(FileRules, InputNamesMadeAbsolute) {
    // Builds the expected path from the current folder, so the test passes wherever it is started.
    // lexically_normal works on the text alone, so a/../scan.jpg shrinks to scan.jpg without a
    // folder a existing.
    const auto here = [](const char* relative) {
        return (std::filesystem::current_path() / relative).lexically_normal().string();
    };
    // The part after the quoted file name must come back unchanged; only the text within the
    // quotes is made absolute. Absolute paths and URLs stay as they are.
    const std::string l1b = ":MODIS_SWATH_Type_L1B:EV_250_RefSB";
    struct Case {
        std::string name, expected;
    } cases[] = {
        {"a/../scan.jpg", here("scan.jpg")},
        {"/d/scan.jpg", "/d/scan.jpg"},
        {R"(NETCDF:"sub/f.nc":sst)", "NETCDF:\"" + here("sub/f.nc") + "\":sst"},
        {"HDF4_EOS:EOS_SWATH:\"f.hdf\"" + l1b,
         "HDF4_EOS:EOS_SWATH:\"" + here("f.hdf") + "\"" + l1b},
        {R"(NETCDF:"/d/f.nc":sst)", R"(NETCDF:"/d/f.nc":sst)"},
        {R"(NETCDF:"https://x/a.nc":sst)", R"(NETCDF:"https://x/a.nc":sst)"},  // refused later
    };
    for (const Case& c : cases) EXPECT_EQ(AbsoluteInputName(c.name), c.expected) << c.name;
}

}  // namespace
}  // namespace bowmend
