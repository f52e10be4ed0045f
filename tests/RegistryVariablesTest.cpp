// Registry variables: read once when created, written once when destroyed, under the
// key that the program file's name gives.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <optional>

#include "SettingsFixture.h"
#include "settings/BuiltInSettings.h"
#include "settings/RegistryVariables.h"

namespace bowmend::test {
namespace {

using namespace std::string_literals;

// Each test puts a program path in force, creates variables under it and then compares the key
// file with the exact text expected. Value and SetValue work on the variable in memory, so the
// braces and reset calls decide when the file changes. Where several variables add new lines, the
// order in which they are destroyed is the order of those lines. The program path is shared by all
// variables, so it has to be set before they are created.
constexpr const char* Section = "HKEY_CURRENT_USER\\Software\\Ardenvale\\Tool";
constexpr const char* KeyFile = "Ardenvale/Tool.reg";

// Starts each test with the program named Tool, to which Section and KeyFile belong. The path is
// set again at the end because it is not held by the fixture and would otherwise stay in force
// after the test.
class RegistryVariables : public TSettingsFixture {
protected:
    RegistryVariables() { UseProgram("somewhere/Tool"); }
    ~RegistryVariables() override { UseProgram(""); }

    // The two calls belong together in this order: InitRegistryVariables takes no argument, so the
    // path must already be set when it derives the key.
    static void UseProgram(const std::string& path) {
        SetRegistryProgramPath(path);
        InitRegistryVariables();
    }
};

// Default and Read serve both kinds of variable. For a Boolean case they are compared with zero,
// so 1 stands for true.
struct TStoredCase {
    const char* Name;
    const char* Stored;  // the key's lines before the run
    bool Boolean;
    int Default;
    int Read;
    const char* Written;  // the variable's line after the run
};

TEST_F(RegistryVariables, StoredValuesAreReadAndAnythingButADwordGivesTheDefault) {
    // A dword is taken as a signed 32-bit number: ffffffff reads as -1 and 80000000 as INT_MIN. A
    // Boolean is true for any bit set but is written back as 1, so a stored 7 becomes 00000001.
    // Data of another type is replaced by the default as a dword, while a name stored in other
    // case keeps its spelling.
    const TStoredCase cases[] = {
        {"missing", "", false, 3, 3, "\"Phasing\"=dword:00000003"},
        {"stored", "\"Phasing\"=dword:0000000c\n", false, 3, 12, "\"Phasing\"=dword:0000000c"},
        {"name in other case", "\"PHASING\"=dword:0000000c\n", false, 3, 12,
         "\"PHASING\"=dword:0000000c"},
        {"string", "\"Phasing\"=\"12\"\n", false, 3, 3, "\"Phasing\"=dword:00000003"},
        {"binary", "\"Phasing\"=hex:0c,00,00,00\n", false, 3, 3, "\"Phasing\"=dword:00000003"},
        {"signed text", "\"Phasing\"=dword:-0000001\n", false, 3, 3, "\"Phasing\"=dword:00000003"},
        {"minus one", "\"Phasing\"=dword:ffffffff\n", false, 3, -1, "\"Phasing\"=dword:ffffffff"},
        {"lowest", "\"Phasing\"=dword:80000000\n", false, 3, INT_MIN, "\"Phasing\"=dword:80000000"},
        {"negative default", "", false, -1, -1, "\"Phasing\"=dword:ffffffff"},
        {"true", "\"Phasing\"=dword:00000001\n", true, 0, 1, "\"Phasing\"=dword:00000001"},
        {"seven is true", "\"Phasing\"=dword:00000007\n", true, 0, 1, "\"Phasing\"=dword:00000001"},
        {"top bit is true", "\"Phasing\"=dword:80000000\n", true, 0, 1,
         "\"Phasing\"=dword:00000001"},
        {"false", "\"Phasing\"=dword:00000000\n", true, 1, 0, "\"Phasing\"=dword:00000000"},
        {"string Boolean", "\"Phasing\"=\"1\"\n", true, 0, 0, "\"Phasing\"=dword:00000000"},
    };
    for (const auto& c : cases) {
        // The file is written anew for each case, so nothing carries over from the case before.
        // The unrelated line in front shows that a rewrite keeps values which no variable owns.
        WriteText(ConfigFile(KeyFile),
                  KeyText(Section, "\"Other\"=\"kept\"\n" + std::string(c.Stored)));
        if (c.Boolean) {
            // The variable lives only inside this branch. Its destructor has therefore written the
            // file by the time it is read below.
            TRegistryBoolean variable("Phasing", c.Default != 0);
            EXPECT_EQ(variable.Value(), c.Read != 0) << c.Name;
        } else {
            TRegistryInteger variable("Phasing", c.Default);
            EXPECT_EQ(variable.Value(), c.Read) << c.Name;
        }
        EXPECT_EQ(ReadText(ConfigFile(KeyFile)),
                  KeyText(Section, "\"Other\"=\"kept\"\n" + std::string(c.Written) + "\n"))
            << c.Name;
    }
}

TEST_F(RegistryVariables, NothingIsWrittenBeforeTheVariableIsDestroyed) {
    {
        TRegistryInteger phasing("Phasing", 3);
        TRegistryBoolean geometry("CorrectGeometry", false);
        phasing.SetValue(17);
        geometry.SetValue(true);
        EXPECT_FALSE(Exists("Ardenvale"));
    }
    // Locals are destroyed in reverse order, so CorrectGeometry is written first although it was
    // declared second. The 17 appears as hexadecimal 11.
    EXPECT_EQ(ReadText(ConfigFile(KeyFile)),
              KeyText(Section, "\"CorrectGeometry\"=dword:00000001\n\"Phasing\"=dword:00000011\n"));
    TRegistryInteger phasing("Phasing", 3);
    EXPECT_EQ(phasing.Value(), 17);
}

TEST_F(RegistryVariables, DamagedStoreGivesDefaultsAndTheNextExitWritesACleanFile) {
    // Repeats a valid line until the text exceeds 2 MiB. Parsing it would give 5, so the expected
    // default of 3 shows that a file of this size is not used.
    std::string enormous = "REGEDIT4\n\n[" + std::string(Section) + "]\n";
    while (enormous.size() <= (2u << 20)) enormous += "\"Phasing\"=dword:00000005\n";
    const struct {
        const char* Name;
        std::string Text;
        int Phasing;
    } cases[] = {
        {"truncated",
         "REGEDIT4\n\n[" + std::string(Section) + "]\n\"Phasing\"=dword:0000000c\n\"Corr", 12},
        {"binary", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s, 3},
        {"enormous", enormous, 3},
        {"missing section", "REGEDIT4\n\"Phasing\"=dword:0000000c\n", 3},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF" + KeyText(Section, "\"Phasing\"=dword:0000000c\n"),
         12},
        {"duplicate names",
         KeyText(Section, "\"Phasing\"=dword:00000005\n\"Phasing\"=dword:00000009\n"), 9},
        {"wrong types", KeyText(Section, "\"Phasing\"=hex(4):0c,00\n\"CorrectGeometry\"=\"yes\"\n"),
         3},
    };
    for (const auto& c : cases) {
        WriteText(ConfigFile(KeyFile), c.Text);
        // The optionals allow the variables to be destroyed in a chosen order. Phasing goes first
        // and so gets the first line when both are new; plain locals would go the other way round.
        std::optional<TRegistryInteger> phasing(std::in_place, "Phasing", 3);
        std::optional<TRegistryBoolean> geometry(std::in_place, "CorrectGeometry", false);
        EXPECT_EQ(phasing->Value(), c.Phasing) << c.Name;
        EXPECT_FALSE(geometry->Value()) << c.Name;
        phasing.reset();
        geometry.reset();
        char stored[16];
        std::snprintf(stored, sizeof stored, "%08x", c.Phasing);
        // Whatever the damage was, one line for each variable remains. The duplicate case, for
        // example, reads 9 and leaves a single line with 00000009.
        EXPECT_EQ(ReadText(ConfigFile(KeyFile)),
                  KeyText(Section, "\"Phasing\"=dword:" + std::string(stored) +
                                       "\n\"CorrectGeometry\"=dword:00000000\n"))
            << c.Name;
    }
}

TEST_F(RegistryVariables, AReadOnlyStoreIsReadAndLeftAsItWas) {
    const std::string stored =
        KeyText(Section, "\"Phasing\"=dword:0000000c\n\"CorrectGeometry\"=dword:00000001\n");
    WriteText(ConfigFile(KeyFile), stored);
    ::chmod(ConfigFile(KeyFile).c_str(), 0444);
    // Bit 1: the phasing was not read; bit 2: the tick was not read.
    const int status = AsOrdinaryUser([] {
        TRegistryInteger phasing("Phasing", 3);
        TRegistryBoolean geometry("CorrectGeometry", false);
        const int misread = (phasing.Value() != 12 ? 1 : 0) | (geometry.Value() ? 0 : 2);
        // The new value differs from the stored 12, so a write that did get through would show in
        // the comparison of the file below.
        phasing.SetValue(20);
        return misread;
    });
    if (status == 77) GTEST_SKIP() << "no ordinary user to run as";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadText(ConfigFile(KeyFile)), stored);
    // The single entry is the key file itself. A second one would be something a failed write had
    // left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ConfigFile("Ardenvale")),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(RegistryVariables, TheKeyIsNamedAfterTheProgramFileWithoutItsLastExtension) {
    // Only the last extension of the file name is cut off, so Tool.new.exe gives Tool.new, and the
    // dot in the folder some.where does not count. The letters keep their case.
    const struct {
        const char* Program;
        const char* KeyPath;
        const char* File;
    } cases[] = {
        {"somewhere/Tool", "\\Software\\Ardenvale\\Tool", "Ardenvale/Tool.reg"},
        {"somewhere/Tool.exe", "\\Software\\Ardenvale\\Tool", "Ardenvale/Tool.reg"},
        {"some.where/Tool", "\\Software\\Ardenvale\\Tool", "Ardenvale/Tool.reg"},
        {"somewhere/Tool.new.exe", "\\Software\\Ardenvale\\Tool.new", "Ardenvale/Tool.new.reg"},
        {"somewhere/bowmend", "\\Software\\Ardenvale\\bowmend", "Ardenvale/bowmend.reg"},
        {"somewhere/BowMend", "\\Software\\Ardenvale\\BowMend", "Ardenvale/BowMend.reg"},
    };
    for (const auto& c : cases) {
        UseProgram(c.Program);
        {
            TRegistryInteger variable("Phasing", 1);
            EXPECT_EQ(variable.KeyPath(), c.KeyPath) << c.Program;
        }
        EXPECT_TRUE(Exists(c.File)) << c.Program;
    }
}

TEST_F(RegistryVariables, ARenamedProgramStartsAfreshAndLeavesTheOldKeyAlone) {
    WriteText(ConfigFile(KeyFile), KeyText(Section, "\"Phasing\"=dword:0000000c\n"));
    const std::string before = ReadText(ConfigFile(KeyFile));
    UseProgram("somewhere/Renamed.exe");
    {
        TRegistryInteger phasing("Phasing", 3);
        // The old key holds 12, so reading 3 here shows that the renamed program does not look
        // there.
        EXPECT_EQ(phasing.Value(), 3);
    }
    EXPECT_EQ(
        ReadText(ConfigFile("Ardenvale/Renamed.reg")),
        KeyText("HKEY_CURRENT_USER\\Software\\Ardenvale\\Renamed", "\"Phasing\"=dword:00000003\n"));
    EXPECT_EQ(ReadText(ConfigFile(KeyFile)), before);
}

std::string LowerCase(std::string_view text) {
    std::string lower(text);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF, which a plain char above 0x7F can be.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

TEST_F(RegistryVariables, TheSiblingProgramKeepsItsValuesForTheWholeMachine) {
    const std::string sibling = LowerCase(builtin::SiblingProgramFile);
    const std::string company(builtin::SiblingCompanyKey);
    // Places the machine-wide store inside the test's own folder, so that the write below does not
    // reach the real one.
    SetRegistryStoreFolder(HKeyLocalMachine, FConfig.File("machine"));
    // The lower-case name must still be recognised as the sibling, which switches both the company
    // key and the root key.
    UseProgram("somewhere/" + sibling);
    EXPECT_EQ(RegistryCompanyKey, company);
    EXPECT_EQ(RegistryRootKey, HKeyLocalMachine);
    { TRegistryInteger phasing("Phasing", 4); }
    // Without a dot, rfind returns npos and substr then keeps the whole name.
    const std::string base = sibling.substr(0, sibling.rfind('.'));
    EXPECT_EQ(ReadText(FConfig.File("machine/" + company + "/" + base + ".reg")),
              KeyText("HKEY_LOCAL_MACHINE\\Software\\" + company + "\\" + base,
                      "\"Phasing\"=dword:00000004\n"));
    EXPECT_FALSE(Exists(company));

    // A name that merely ends in the sibling's name is not a match, and the company and root keys
    // go back to the usual ones.
    UseProgram("somewhere/x" + sibling);
    EXPECT_EQ(RegistryCompanyKey, "Ardenvale");
    EXPECT_EQ(RegistryRootKey, HKeyCurrentUser);
}

TEST_F(RegistryVariables, TheSiblingUnderAnUnwritableMachineFolderKeepsDefaultsAndDropsWrites) {
    // A regular file stands where a parent folder would be needed. Creating anything below it
    // fails for every user, root included, which mode bits could not ensure.
    WriteText(FConfig.File("plainfile"), "x");
    SetRegistryStoreFolder(HKeyLocalMachine, FConfig.File("plainfile/xdg"));
    UseProgram("somewhere/" + std::string(builtin::SiblingProgramFile));
    {
        TRegistryInteger phasing("Phasing", 4);
        TRegistryBoolean geometry("CorrectGeometry", true);
        EXPECT_EQ(phasing.Value(), 4);
        EXPECT_TRUE(geometry.Value());
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(FConfig.File("plainfile")));
    // The plain file is still the only entry, so the dropped writes did not land elsewhere in the
    // folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FConfig.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(RegistryVariables, DeleteOnFreeRemovesTheValueAfterWritingIt) {
    WriteText(ConfigFile(KeyFile),
              KeyText(Section, "\"Phasing\"=dword:0000000c\n\"Other\"=dword:00000005\n"));
    {
        TRegistryInteger phasing("Phasing", 3);
        EXPECT_FALSE(phasing.DeleteOnFree());
        // The flag takes effect only when the variable is destroyed at the closing brace. The
        // stored line is gone after that, and the other value stays.
        phasing.SetDeleteOnFree(true);
    }
    EXPECT_EQ(ReadText(ConfigFile(KeyFile)), KeyText(Section, "\"Other\"=dword:00000005\n"));
}

}  // namespace
}  // namespace bowmend::test
