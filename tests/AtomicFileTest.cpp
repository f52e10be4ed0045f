// Replacing files without ever leaving them truncated, nor leaving anything behind when
// the process is ended in the middle of a write.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "SignalledChild.h"
#include "TestFiles.h"
#include "platform/AtomicFile.h"
#include "platform/Exceptions.h"

namespace bowmend::test {
namespace {

std::set<std::string> FilesIn(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// Every case runs with the nameless temporary file the system offers and with the named
// one of systems that have none.
class AtomicFile : public ::testing::TestWithParam<bool> {
protected:
    AtomicFile() { TAtomicFileWriter::SetHiddenTemporaryFiles(GetParam()); }
    ~AtomicFile() override { TAtomicFileWriter::SetHiddenTemporaryFiles(true); }

    TTempDir FDir;
};

INSTANTIATE_TEST_SUITE_P(Temporary, AtomicFile, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Nameless" : "Named"; });

TEST_P(AtomicFile, CommitReplacesAndKeepsPermissions) {
    const std::string file = FDir.File("out.bin");
    WriteFileBytes(file, std::vector<std::uint8_t>(10, 1));
    ::chmod(file.c_str(), 0640);
    const std::vector<std::uint8_t> big(3 << 20, 7);  // more than one buffer
    {
        TAtomicFileWriter writer(file);
        writer.Write(big.data(), big.size());
        EXPECT_EQ(ReadFileBytes(file).size(), 10u);  // old content until committed
        writer.Commit();
    }
    EXPECT_EQ(ReadFileBytes(file), big);
    struct stat info {};
    ::stat(file.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(FilesIn(FDir.Path()), std::set<std::string>{"out.bin"});
}

TEST_P(AtomicFile, AbandonedWriteKeepsTheOldFile) {
    const std::string file = FDir.File("out.bin");
    WriteFileBytes(file, std::vector<std::uint8_t>(10, 1));
    {
        TAtomicFileWriter writer(file);
        writer.Write("xyz", 3);
    }
    EXPECT_EQ(ReadFileBytes(file), std::vector<std::uint8_t>(10, 1));
    EXPECT_EQ(FilesIn(FDir.Path()), std::set<std::string>{"out.bin"});
}

TEST_P(AtomicFile, NoTargetRaisesBeforeAnythingIsWritten) {
    std::filesystem::create_directory(FDir.File("folder.bmp"));
    const struct {
        const char* Name;
        std::string File;
        const char* Reason;
    } cases[] = {
        {"missing folder", FDir.File("no/such/file"), "No such file or directory"},
        {"a folder in its place", FDir.File("folder.bmp"), "Is a directory"},
        {"a name ending in a slash", FDir.File("folder.bmp/"), "Is a directory"},
        {"one byte too long", FDir.File(std::string(256, 'n')), "File name too long"},
    };
    for (const auto& c : cases) {
        try {
            TAtomicFileWriter writer(c.File);
            ADD_FAILURE() << c.Name;
        } catch (const EFCreateError& error) {
            EXPECT_NE(std::string(error.what()).find(c.Reason), std::string::npos)
                << c.Name << ": " << error.what();
        }
        EXPECT_EQ(FilesIn(FDir.Path()), std::set<std::string>{"folder.bmp"}) << c.Name;
    }
}

TEST_P(AtomicFile, ALinkInTheTargetsPlaceIsReplacedItself) {
    std::filesystem::create_directory(FDir.File("folder"));
    std::filesystem::create_directory_symlink("folder", FDir.File("link.bmp"));
    {
        TAtomicFileWriter writer(FDir.File("link.bmp"));
        writer.Write("new", 3);
        writer.Commit();
    }
    EXPECT_TRUE(
        std::filesystem::is_regular_file(std::filesystem::symlink_status(FDir.File("link.bmp"))));
    EXPECT_TRUE(std::filesystem::is_empty(FDir.File("folder")));
}

TEST_P(AtomicFile, EveryNameTheFileSystemTakesCanBeWritten) {
    for (std::size_t length : {1u, 8u, 200u, 244u, 254u, 255u}) {
        TTempDir dir;
        const std::string name(length, 'n');
        const std::string file = dir.File(name);
        WriteFileBytes(file, std::vector<std::uint8_t>(3, 1));
        {
            TAtomicFileWriter writer(file);
            writer.Write("new", 3);
            writer.Commit();
        }
        EXPECT_EQ(ReadFileBytes(file), (std::vector<std::uint8_t>{'n', 'e', 'w'})) << length;
        EXPECT_EQ(FilesIn(dir.Path()), std::set<std::string>{name}) << length;
    }
}

// A child process that writes into file without end, with the default action for every
// signal; it says on ready whether its temporary file has a name once it is well under way.
pid_t StartEndlessWrite(const std::string& file, bool nameless, int& ready) {
    return StartSignalledChild(ready, [&](int said) {
        TAtomicFileWriter::SetHiddenTemporaryFiles(nameless);
        const std::vector<std::uint8_t> block(1 << 20, 5);
        TAtomicFileWriter writer(file);
        for (int i = 0; i < 4; ++i) writer.Write(block.data(), block.size());
        const char hidden = writer.Hidden() ? 'H' : 'N';
        if (::write(said, &hidden, 1) != 1) _exit(2);
        for (int i = 0; i < 4096; ++i) writer.Write(block.data(), block.size());
    });
}

TEST_P(AtomicFile, AWriteEndedBySignalLeavesTheFolderAsItWas) {
    const bool nameless = GetParam();
    const std::string file = FDir.File("out.bin");
    WriteFileBytes(file, std::vector<std::uint8_t>(10, 1));
    WriteFileBytes(FDir.File("other.txt"), std::vector<std::uint8_t>(3, 2));
    const auto before = FilesIn(FDir.Path());
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
        int ready = -1;
        const pid_t child = StartEndlessWrite(file, nameless, ready);
        ASSERT_GT(child, 0);
        char said = 0;
        const bool started = ::read(ready, &said, 1) == 1;
        ::close(ready);
        if (started && said == 'H') {
            EXPECT_EQ(FilesIn(FDir.Path()), before) << strsignal(signal);
        } else if (started) {
            EXPECT_EQ(FilesIn(FDir.Path()).size(), before.size() + 1) << strsignal(signal);
        }
        // Killing a writer of a named temporary file leaves it; only nameless ones survive that.
        const bool leaves = signal == SIGKILL && said != 'H';
        ::kill(child, leaves ? SIGTERM : signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(started) << strsignal(signal);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == (leaves ? SIGTERM : signal))
            << strsignal(signal) << ": status " << status;
        EXPECT_EQ(FilesIn(FDir.Path()), before) << strsignal(signal);
        EXPECT_EQ(ReadFileBytes(file), std::vector<std::uint8_t>(10, 1)) << strsignal(signal);
    }
}

}  // namespace
}  // namespace bowmend::test
