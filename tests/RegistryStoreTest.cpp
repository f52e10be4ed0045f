// The registry accessor on the file store: where keys live, what reads and writes do
// to the file, and damaged or hostile files.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "SettingsFixture.h"
#include "platform/Registry.h"
#include "platform/RegistryText.h"

namespace bowmend::test {
namespace {

constexpr const char* Key = "\\Software\\Ardenvale\\Tool";
constexpr const char* Section = "HKEY_CURRENT_USER\\Software\\Ardenvale\\Tool";
constexpr const char* KeyFile = "Ardenvale/Tool.reg";

class RegistryStore : public TSettingsFixture {
protected:
    std::string File() const { return ConfigFile(KeyFile); }
};

// With no key open, reads and writes raise instead of making the key on the way, and not even the
// vendor folder may appear.
TEST_F(RegistryStore, ReadingNeverCreatesTheKey) {
    TRegistry registry;
    EXPECT_FALSE(registry.KeyExists(Key));
    EXPECT_FALSE(registry.OpenKey(Key, false));
    EXPECT_THROW(registry.ReadInteger("Phasing"), ERegistryException);
    EXPECT_THROW(registry.WriteInteger("Phasing", 1), ERegistryException);
    EXPECT_FALSE(Exists("Ardenvale"));
}

TEST_F(RegistryStore, CreatingMakesEveryFolderAndWritesTypedValues) {
    // Two levels that do not exist yet, so OpenKey has to make the configuration folder itself as
    // well as the key's own folder.
    const std::string config = FConfig.File("not/yet");
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(Key, true));
    EXPECT_TRUE(registry.KeyExists(Key));
    registry.WriteInteger("Phasing", -1);
    registry.WriteBool("CorrectGeometry", true);
    // The second write replaces the first value in its place, ahead of CorrectGeometry, and -2 is
    // stored as fffffffe.
    registry.WriteInteger("Phasing", -2);
    // Value names match without regard to case, while the file keeps the spelling of the first
    // write.
    EXPECT_EQ(registry.ReadInteger("phasing"), -2);
    EXPECT_TRUE(registry.ReadBool("CorrectGeometry"));
    EXPECT_EQ(ReadText(config + "/" + KeyFile),
              KeyText(Section, "\"Phasing\"=dword:fffffffe\n\"CorrectGeometry\"=dword:00000001\n"));
}

// Four bytes are not enough: "B" holds 3 in four bytes but is of the binary type, and "S" is text
// that is not converted. A dword also reads as a bool, 7 being true.
TEST_F(RegistryStore, ReadsRaiseUnlessTheValueIsAFourByteDword) {
    WriteText(File(),
              KeyText(Section, "\"S\"=\"3\"\n\"B\"=hex:03,00,00,00\n\"D\"=dword:00000007\n"));
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(Key, false));
    EXPECT_THROW(registry.ReadInteger("S"), ERegistryException);
    EXPECT_THROW(registry.ReadInteger("B"), ERegistryException);
    EXPECT_THROW(registry.ReadBool("Missing"), ERegistryException);
    EXPECT_EQ(registry.ReadInteger("D"), 7);
    EXPECT_TRUE(registry.ReadBool("D"));
}

TEST_F(RegistryStore, AWriteKeepsOtherValuesAndDropsWhatDoesNotParse) {
    WriteText(File(),
              "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Elsewhere]\n\"X\"=dword:1\n[" +
                  std::string(Section) +
                  "]\n\"Name\"=\"text\"\n\"Phasing\"=\"12\"\ngarbage\n\"Blob\"=hex:01,\\\n  02\n");
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(Key, false));
    // One write rewrites the file. The other section and the garbage line go, the string Phasing
    // becomes a dword in the same place, and the hex value broken over two lines is joined into
    // one.
    registry.WriteInteger("Phasing", 12);
    EXPECT_EQ(
        ReadText(File()),
        KeyText(Section, "\"Name\"=\"text\"\n\"Phasing\"=dword:0000000c\n\"Blob\"=hex:01,02\n"));
}

TEST_F(RegistryStore, DamagedFilesReadAsNoValuesAndAreRewrittenCleanly) {
    // Every line in this text is well formed, so its size of more than 2 MiB is the sole reason
    // for it to read as empty.
    std::string enormous = "REGEDIT4\n\n[" + std::string(Section) + "]\n";
    while (enormous.size() <= (2u << 20)) enormous += "\"Phasing\"=dword:00000005\n";
    std::string binary(4096, '\0');
    // A fixed formula gives the same bytes in each run, control characters and zero bytes among
    // them.
    for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7919 % 251);
    const struct {
        const char* Name;
        std::string Text;
    } cases[] = {
        {"empty", ""},
        {"truncated header", "REGED"},
        {"binary", binary},
        {"enormous", enormous},
        {"missing section", "REGEDIT4\n\n\"Phasing\"=dword:00000005\n"},
    };
    for (const auto& c : cases) {
        WriteText(File(), c.Text);
        TRegistry registry;
        // The file exists, and that is enough for the key to open, even when nothing in it can be
        // read.
        ASSERT_TRUE(registry.OpenKey(Key, false)) << c.Name;
        EXPECT_THROW(registry.ReadInteger("Phasing"), ERegistryException) << c.Name;
        registry.WriteInteger("CorrectGeometry", 0);
        // Nothing of the damaged text survives the first write: the file holds a fresh header, the
        // section and the one new value.
        EXPECT_EQ(ReadText(File()), KeyText(Section, "\"CorrectGeometry\"=dword:00000000\n"))
            << c.Name;
    }
}

TEST_F(RegistryStore, StringsAreReadAndWrittenAsTypedTextBesideTheNumbers) {
    WriteText(File(), KeyText(Section, "\"D\"=dword:00000007\n\"S\"=\"old\"\n"));
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(Key, false));
    EXPECT_EQ(registry.ReadString("s"), "old");
    EXPECT_THROW(registry.ReadString("D"), ERegistryException);
    EXPECT_THROW(registry.ReadInteger("S"), ERegistryException);
    EXPECT_THROW(registry.ReadString("Missing"), ERegistryException);
    registry.WriteString("S", "/data/a \"b\".bmp");
    // An empty string is a value of its own and reads back as one, where a missing value raises.
    registry.WriteString("New", "");
    // The text format keeps a value on one line, so a line break is refused, and "Broken" must not
    // show up in the file below.
    EXPECT_THROW(registry.WriteString("Broken", "two\nlines"), ERegistryException);
    EXPECT_EQ(registry.ReadString("S"), "/data/a \"b\".bmp");
    EXPECT_EQ(registry.ReadString("New"), "");
    // Quotes inside a string are escaped in the file and come back plain when read. S keeps its
    // place and New goes to the end.
    EXPECT_EQ(ReadText(File()), KeyText(Section,
                                        "\"D\"=dword:00000007\n\"S\"=\"/data/a \\\"b\\\".bmp\"\n"
                                        "\"New\"=\"\"\n"));
}

TEST_F(RegistryStore, DeleteValueRemovesOnlyThatValue) {
    WriteText(File(), KeyText(Section, "\"A\"=dword:00000001\n\"B\"=\"b\"\n"));
    TRegistry registry(HKeyCurrentUser, KeyReadWrite);
    ASSERT_TRUE(registry.OpenKey(Key, false));
    EXPECT_TRUE(registry.DeleteValue("a"));
    // Deleting a value that is not there gives false and no exception, unlike reading one.
    EXPECT_FALSE(registry.DeleteValue("Missing"));
    EXPECT_EQ(ReadText(File()), KeyText(Section, "\"B\"=\"b\"\n"));
}

// The first part must be Software, in upper or lower case, and is dropped; the last part names the
// file and those between name folders. Doubled and trailing backslashes make no difference.
// Software alone, another first part, "..", a slash or a line break within a part are refused,
// since parts become names in the file system.
TEST_F(RegistryStore, KeysHaveTheirPlaceOnlyBelowSoftwareAndInsideTheRootFolder) {
    const struct {
        const char* Key;
        const char* File;  // none: the key cannot be made
    } cases[] = {
        {"Software\\Ardenvale\\Tool", KeyFile},
        {"\\Software\\\\Ardenvale\\Tool\\", KeyFile},
        {"\\SOFTWARE\\Ardenvale\\Sub\\Tool", "Ardenvale/Sub/Tool.reg"},
        {"\\Software\\Ardenvale", "Ardenvale.reg"},
        {"\\Software", nullptr},
        {"\\Other\\Ardenvale\\Tool", nullptr},
        {"\\Software\\..\\Tool", nullptr},
        {"\\Software\\Ardenvale\\..", nullptr},
        {"\\Software\\a/b\\Tool", nullptr},
        {"\\Software\\Ardenvale\\To\nol", nullptr},
    };
    for (const auto& c : cases) {
        TRegistry registry;
        EXPECT_EQ(registry.OpenKey(c.Key, true), c.File != nullptr) << c.Key;
        if (c.File) {
            EXPECT_TRUE(Exists(c.File)) << c.Key;
        }
    }
    // Where "\Software\..\Tool" would have landed had its ".." been followed out of the root
    // folder.
    EXPECT_FALSE(std::filesystem::exists(FConfig.Path() + "/../Tool.reg"));
}

TEST_F(RegistryStore, EachRootHasItsOwnFolderAndSection) {
    SetRegistryStoreFolder(HKeyLocalMachine, FConfig.File("machine"));
    TRegistry registry(HKeyLocalMachine);
    ASSERT_TRUE(registry.OpenKey(Key, true));
    registry.WriteInteger("A", 1);
    EXPECT_EQ(ReadText(FConfig.File("machine/Ardenvale/Tool.reg")),
              KeyText("HKEY_LOCAL_MACHINE\\Software\\Ardenvale\\Tool", "\"A\"=dword:00000001\n"));
    // The same key path under the other root must leave the current user's folder alone.
    EXPECT_FALSE(Exists(KeyFile));
}

TEST_F(RegistryStore, AFolderThatCannotBeMadeDropsTheWrite) {
    // A regular file stands where a parent folder is needed, so making the folder fails whatever
    // the user's permissions.
    WriteText(FConfig.File("plainfile"), "x");
    const std::string config = FConfig.File("plainfile/config");
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    TRegistry registry;
    EXPECT_FALSE(registry.OpenKey(Key, true));
    EXPECT_FALSE(registry.KeyExists(Key));
    EXPECT_THROW(registry.WriteInteger("A", 1), ERegistryException);
}

TEST_F(RegistryStore, AFileThatCannotBeWrittenIsNotOpenedWithFullAccess) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    WriteText(File(), KeyText(Section, "\"A\"=dword:00000001\n"));
    ::chmod(File().c_str(), 0444);
    TRegistry registry;
    // The key can be seen but not opened: a registry made without an access argument asks for
    // writing too, which mode 0444 denies.
    EXPECT_TRUE(registry.KeyExists(Key));
    EXPECT_FALSE(registry.OpenKey(Key, false));
    EXPECT_FALSE(registry.OpenKey(Key, true));
}

TEST_F(RegistryStore, NoRegularFileInPlaceOfTheKeyNeitherBlocksNorCounts) {
    // Also makes the Ardenvale folder, which has to exist before mkfifo can put the pipe in it.
    std::filesystem::create_directories(ConfigFile("Ardenvale/Dir.reg"));
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so an
    // accessor that opened it plainly would hang the test.
    ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
    for (const char* key : {Key, "\\Software\\Ardenvale\\Dir"}) {
        TRegistry registry;
        EXPECT_FALSE(registry.KeyExists(key)) << key;
        EXPECT_FALSE(registry.OpenKey(key, false)) << key;
        EXPECT_FALSE(registry.OpenKey(key, true)) << key;
    }
}

// Each child writes its own values one by one, as an instance writes its variables at
// exit; the pipe lets them start together.
void WriteValues(char prefix, int count, int gate) {
    char go = 0;
    // Nothing is ever written to the pipe. The read returns 0 once every write end is closed,
    // which is the signal to start; a negative result is an error.
    if (::read(gate, &go, 1) < 0) _exit(2);
    for (int i = 0; i < count; ++i) {
        // A new accessor for each value opens the key afresh, so the two children's writes
        // interleave instead of forming one long turn each.
        TRegistry registry;
        if (!registry.OpenKey(Key, true)) _exit(1);
        try {
            // The prefix enters as its character code, so A0 holds 65000 and B39 holds 66039, and
            // a value mixed up between the children would show.
            registry.WriteInteger(std::string(1, prefix) + std::to_string(i), prefix * 1000 + i);
        } catch (const ERegistryException&) {
            _exit(1);
        }
    }
    // Leaves at once, so the child does not return into the test and run the fixture's clean-up on
    // the folder the parent still uses.
    _exit(0);
}

TEST_F(RegistryStore, TwoProcessesWritingAtOnceKeepBothTheirValues) {
    constexpr int Count = 40;
    WriteText(File(), KeyText(Section, "\"Note\"=\"kept\"\n"));
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        // The child closes its own copy of the write end first; with that still open its read
        // would never see the end of the pipe.
        if (children[c] == 0) {
            ::close(gate[1]);
            WriteValues(c == 0 ? 'A' : 'B', Count, gate[0]);
        }
    }
    ::close(gate[0]);
    ::close(gate[1]);  // both children start now
    // One deadline for both children together, so a deadlock between them fails the test instead
    // of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (pid_t child : children) {
        int status = -1;
        while (::waitpid(child, &status, WNOHANG) == 0 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The status is still -1 if the child was not collected in time. It is then killed and
        // waited for, and the check below fails because it did not exit by itself.
        if (status == -1) ::kill(child, SIGKILL), ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child " << child;
    }
    const auto values = registry::ParseRegText(ReadText(File()), Section);
    // 40 values from each child and the note stored beforehand make 81; a write that overwrote the
    // other child's work would leave fewer.
    ASSERT_EQ(values.size(), 2u * Count + 1);
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(Key, false));
    for (char prefix : {'A', 'B'})
        for (int i = 0; i < Count; ++i)
            EXPECT_EQ(registry.ReadInteger(std::string(1, prefix) + std::to_string(i)),
                      prefix * 1000 + i);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ConfigFile("Ardenvale")),
                            std::filesystem::directory_iterator()),
              1);  // no temporary files left behind
}

}  // namespace
}  // namespace bowmend::test
