// The recent-file list and the string values under it: read once when created, written
// once when destroyed, newest first, each file once.

#include <gtest/gtest.h>

#include "SettingsFixture.h"
#include "settings/RecentFiles.h"
#include "settings/RegistryVariables.h"

namespace bowmend::test {
namespace {

using Files = std::vector<std::string>;

constexpr const char* Section = "HKEY_CURRENT_USER\\Software\\Ardenvale\\Tool";
constexpr const char* KeyFile = "Ardenvale/Tool.reg";

class RecentFiles : public TSettingsFixture {
protected:
    // The program path is set before InitRegistryVariables runs; the section and file expected
    // below end in the last part of that path, Tool.
    RecentFiles() {
        SetRegistryProgramPath("somewhere/Tool");
        InitRegistryVariables();
    }
    // The path is set through a free function and would outlive the fixture, so it is replaced
    // here before the next test.
    ~RecentFiles() override { SetRegistryProgramPath(""); }

    void Store(const std::string& lines) {
        WriteText(ConfigFile(KeyFile), KeyText(Section, lines));
    }
    std::string Stored() const { return ReadText(ConfigFile(KeyFile)); }
};

TEST_F(RecentFiles, AStringValueIsReadWhenCreatedAndWrittenWhenDestroyed) {
    const struct {
        const char* Name;
        const char* Stored;
        const char* Read;
    } cases[] = {
        {"missing", "", "none"},
        {"stored", "\"Last\"=\"/data/a.bmp\"\n", "/data/a.bmp"},
        {"a number", "\"Last\"=dword:00000001\n", "none"},
    };
    for (const auto& c : cases) {
        Store(c.Stored);
        {
            // The inner block ends the variable's life before the file is looked at again, since
            // the destructor does the writing.
            TRegistryString variable("Last", "none");
            EXPECT_EQ(variable.Value(), c.Read) << c.Name;
            variable.SetValue("/data/b.jpg");
            // SetValue changes the value in memory; the file still holds exactly what was stored.
            EXPECT_EQ(Stored(), KeyText(Section, c.Stored)) << c.Name;
        }
        // In the case of a number, the dword is replaced by a string of the same name, not kept
        // beside it.
        EXPECT_EQ(Stored(), KeyText(Section, "\"Last\"=\"/data/b.jpg\"\n")) << c.Name;
    }
}

TEST_F(RecentFiles, NewestComesFirstEachFileOnceAndTheOldestFallsOff) {
    {
        TRecentFiles recent;
        EXPECT_TRUE(recent.Files().empty());
        // Adding /a.bmp again moves it to the front instead of listing it twice, which gives a, c,
        // b.
        for (const char* path : {"/a.bmp", "/b.bmp", "/c.bmp", "/a.bmp"}) recent.Add(path);
        EXPECT_EQ(recent.Files(), (Files{"/a.bmp", "/c.bmp", "/b.bmp"}));
        for (int i = 0; i < 10; ++i) recent.Add("/more" + std::to_string(i) + ".jpg");
        EXPECT_EQ(recent.Files().size(), std::size_t{TRecentFiles::Capacity});
        EXPECT_EQ(recent.Files().front(), "/more9.jpg");
        recent.Remove("/more8.jpg");
        // A path with a line break is left out without an exception; the list stays at the five
        // files that remain after the removal.
        recent.Add("two\nlines.bmp");
        EXPECT_EQ(recent.Files(),
                  (Files{"/more9.jpg", "/more7.jpg", "/more6.jpg", "/more5.jpg", "/more4.jpg"}));
    }
    TRecentFiles again;
    EXPECT_EQ(again.Files(),
              (Files{"/more9.jpg", "/more7.jpg", "/more6.jpg", "/more5.jpg", "/more4.jpg"}));
    // Five files fill RecentFile1 to RecentFile5, so no sixth value may be left in the file.
    EXPECT_EQ(Stored().find("RecentFile6"), std::string::npos);
}

TEST_F(RecentFiles, AHandEditedListLosesGapsDoublesAndWhatIsNoText) {
    // Slots 1 and 2 are good though stored in reverse, 3 repeats slot 1, 4 is a number, 5 is
    // missing, 6 is good and 9 lies past the capacity.
    Store(
        "\"Phasing\"=dword:00000003\n\"RecentFile2\"=\"/b.bmp\"\n\"RecentFile1\"=\"/a.bmp\"\n"
        "\"RecentFile3\"=\"/a.bmp\"\n\"RecentFile4\"=dword:00000001\n"
        "\"RecentFile6\"=\"/f.jpg\"\n\"RecentFile9\"=\"/beyond.bmp\"\n");
    {
        TRecentFiles recent;
        EXPECT_EQ(recent.Files(), (Files{"/a.bmp", "/b.bmp", "/f.jpg"}));
    }
    // Closing the gaps moves /f.jpg from slot 6 to 3, and slots 4 and 6 go. Phasing and
    // RecentFile9 are not the list's own and stay as they were.
    EXPECT_EQ(Stored(), KeyText(Section,
                                "\"Phasing\"=dword:00000003\n\"RecentFile2\"=\"/b.bmp\"\n"
                                "\"RecentFile1\"=\"/a.bmp\"\n\"RecentFile3\"=\"/f.jpg\"\n"
                                "\"RecentFile9\"=\"/beyond.bmp\"\n"));
}

}  // namespace
}  // namespace bowmend::test
