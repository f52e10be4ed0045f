// Replacing files without ever leaving them truncated, nor leaving anything behind when
// the process is ended in the middle of a write.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "NonFiles.h"
#include "SignalledChild.h"
#include "TestFiles.h"
#include "platform/AtomicFile.h"
#include "platform/Exceptions.h"
#include "platform/ScratchFolder.h"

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
    ASSERT_EQ(::mkfifo(FDir.File("fifo.bmp").c_str(), 0600), 0);
    ASSERT_TRUE(MakeSocket(FDir.File("socket.bmp")));
    std::filesystem::create_symlink("fifo.bmp", FDir.File("link-to-fifo.bmp"));
    std::filesystem::create_directory_symlink("folder.bmp", FDir.File("link-to-folder.bmp"));
    std::set<std::string> there{"folder.bmp", "fifo.bmp", "socket.bmp", "link-to-fifo.bmp",
                                "link-to-folder.bmp"};
    // A character device of our own (the null device's numbers), where we may make one.
    if (::mknod(FDir.File("device.bmp").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0)
        there.insert("device.bmp");
    const struct {
        const char* Name;
        std::string File;
        const char* Reason;
    } cases[] = {
        {"missing folder", FDir.File("no/such/file"), "No such file or directory"},
        {"a folder in its place", FDir.File("folder.bmp"), "Is a directory"},
        {"a name ending in a slash", FDir.File("folder.bmp/"), "Is a directory"},
        {"one byte too long", FDir.File(std::string(256, 'n')), "File name too long"},
        {"a FIFO in its place", FDir.File("fifo.bmp"), "It is a FIFO, not a regular file"},
        {"a socket in its place", FDir.File("socket.bmp"), "It is a socket, not a regular file"},
        {"a link to a FIFO", FDir.File("link-to-fifo.bmp"), "It is a FIFO"},
        {"a link to a folder", FDir.File("link-to-folder.bmp"), "Is a directory"},
        {"a device in its place", FDir.File("device.bmp"), "It is a character device"},
    };
    for (const auto& c : cases) {
        if (c.File == FDir.File("device.bmp") && !there.count("device.bmp")) continue;
        const unsigned before = TypeAt(c.File);
        try {
            TAtomicFileWriter writer(c.File);
            ADD_FAILURE() << c.Name;
        } catch (const EFCreateError& error) {
            EXPECT_NE(std::string(error.what()).find(c.Reason), std::string::npos)
                << c.Name << ": " << error.what();
        }
        EXPECT_EQ(FilesIn(FDir.Path()), there) << c.Name;
        EXPECT_EQ(TypeAt(c.File), before) << c.Name;
    }
}

// What is put at the name while the file is written is not replaced either.
TEST_P(AtomicFile, ANonFileThatAppearsDuringTheWriteStays) {
    const std::string file = FDir.File("out.bmp");
    TAtomicFileWriter writer(file);
    writer.Write("new", 3);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    EXPECT_THROW(writer.Commit(), EWriteError);
    EXPECT_EQ(TypeAt(file), unsigned{S_IFIFO});
    EXPECT_EQ(FilesIn(FDir.Path()), std::set<std::string>{"out.bmp"});
}

// A link to a regular file is replaced itself; the file it names stays as it was.
TEST_P(AtomicFile, ALinkInTheTargetsPlaceIsReplacedItself) {
    WriteFileBytes(FDir.File("kept.bmp"), std::vector<std::uint8_t>(5, 1));
    std::filesystem::create_symlink("kept.bmp", FDir.File("link.bmp"));
    {
        TAtomicFileWriter writer(FDir.File("link.bmp"));
        writer.Write("new", 3);
        writer.Commit();
    }
    EXPECT_EQ(TypeAt(FDir.File("link.bmp")), unsigned{S_IFREG});
    EXPECT_EQ(ReadFileBytes(FDir.File("link.bmp")), (std::vector<std::uint8_t>{'n', 'e', 'w'}));
    EXPECT_EQ(ReadFileBytes(FDir.File("kept.bmp")), std::vector<std::uint8_t>(5, 1));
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

// A folder for a library's files goes with its owner; of those a killed owner left, the
// next one made beside them removes what it may: never a living owner's (another one of
// the same process too), nor anything behind a link.
TEST(ScratchFolder, ANewOneRemovesWhatAKilledRunLeftAndNothingElse) {
    TTempDir dir;
    const std::string left = dir.File(".bowmend-aaaaaaaaaa.tmp"),
                      link = dir.File(".bowmend-bbbbbbbbbb.tmp");
    std::filesystem::create_directory(left);
    WriteFileBytes(left + "/1_2_1.ovr.tmp", std::vector<std::uint8_t>(3, 1));
    std::filesystem::create_directory(dir.File("kept"));
    WriteFileBytes(dir.File("kept/file"), std::vector<std::uint8_t>{4});
    std::filesystem::create_directory_symlink(dir.File("kept"), link);
    {
        TScratchFolder living(dir.File("a.tif"));
        WriteFileBytes(living.Path() + "/2_3_1.ovr.tmp", std::vector<std::uint8_t>{5});
        const std::string name = std::filesystem::path(living.Path()).filename().string();
        TScratchFolder next(dir.File("b.tif"));
        WriteFileBytes(next.Path() + "/3_4_1.ovr.tmp", std::vector<std::uint8_t>{6});
        const auto now = FilesIn(dir.Path());
        EXPECT_EQ(now.count(".bowmend-aaaaaaaaaa.tmp"), 0u);
        EXPECT_EQ(now.count(name), 1u);
        EXPECT_EQ(now.size(), 4u);  // kept, the link, both living folders
        EXPECT_EQ(FilesIn(living.Path()).size(), 1u);
    }
    EXPECT_EQ(FilesIn(dir.Path()), (std::set<std::string>{".bowmend-bbbbbbbbbb.tmp", "kept"}));
    EXPECT_EQ(ReadFileBytes(dir.File("kept/file")), std::vector<std::uint8_t>{4});
}

// A signal that ends the process takes the folder and what it holds with it.
TEST(ScratchFolder, ASignalRemovesItWithItsFiles) {
    TTempDir dir;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        int ready = -1;
        const pid_t child = StartSignalledChild(ready, [&](int said) {
            TScratchFolder folder(dir.File("out.tif"));
            WriteFileBytes(folder.Path() + "/1_2_1.ovr.tmp", std::vector<std::uint8_t>(100, 1));
            if (::write(said, "R", 1) != 1) _exit(2);
            for (;;) ::pause();
        });
        ASSERT_GT(child, 0);
        char said = 0;
        EXPECT_EQ(::read(ready, &said, 1), 1) << strsignal(signal);
        ::close(ready);
        EXPECT_EQ(FilesIn(dir.Path()).size(), 1u) << strsignal(signal);
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << strsignal(signal);
        EXPECT_EQ(FilesIn(dir.Path()), std::set<std::string>{}) << strsignal(signal);
    }
}

}  // namespace
}  // namespace bowmend::test
