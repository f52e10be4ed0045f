// What file names decide: acceptance, reading, the class guess and the output name.

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "engine/job/FileRules.h"
#include "engine/job/Plan.h"
#include "platform/Exceptions.h"

namespace bowmend {
namespace {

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
    EXPECT_EQ(UpperCaseAscii("a\xC3\xA9z"), "A\xC3\xA9Z");
    EXPECT_EQ(ExtractFileName("/a/b.c/name.ext"), "name.ext");
}

TEST(FileRules, ResolutionGuess) {
    constexpr auto Name = TSettingSource::Name, Width = TSettingSource::Width,
                   None = TSettingSource::Default;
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
        EXPECT_EQ(IndexOf(guess.Resolution), c.expected) << c.path;
        EXPECT_EQ(guess.From, c.from) << c.path;
    }
}

TEST(FileRules, OutputNextToTheInput) {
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
            PlanFile(dir.File("missing.jpg"), options);
            ADD_FAILURE() << name << " planned";
        } catch (const Exception& e) {
            const TErrorKind expected =
                DeviceNamesReserved() ? TErrorKind::Output : TErrorKind::NoSuchFile;
            EXPECT_EQ(e.Kind(), expected) << name << ": " << e.what();
            if (DeviceNamesReserved()) {
                EXPECT_NE(std::string(e.what()).find("is a device"), std::string::npos) << e.what();
            }
        }
    }
}

}  // namespace
}  // namespace bowmend
