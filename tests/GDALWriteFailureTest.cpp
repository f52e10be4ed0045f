// A GDAL output replaces its target only when complete: a failure leaves the old file
// as it was and no temporary file, and says which file and why; a signal, even SIGKILL,
// leaves nothing; every name the file system takes can be written.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "GDALFixtures.h"
#include "SignalledChild.h"
#include "TestFiles.h"
#include "platform/Exceptions.h"
#include "raster/gdal/GDALFiles.h"

namespace bowmend::test {
namespace {

std::vector<std::string> FolderContent(const TTempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Files of this process cannot grow past a size while alive: a disk that fills up.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes) : FOldSignal(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &FOld);
        rlimit limit = FOld;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldSignal);
    }

private:
    rlimit FOld{};
    void (*FOldSignal)(int);
};

TEST(GdalWriteFailure, AFolderThatIsNotThereNamesTheFile) {
    TTempDir dir;
    const std::string path = dir.File("no/such/folder/out.tif");
    try {
        WriteGdalImage(RandomSampleImage(TSampleType::UInt8, 1, 8, 8, 1), path,
                       TGdalFormat::GeoTIFF);
        ADD_FAILURE() << "written";
    } catch (const EFCreateError& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
}

TEST(GdalWriteFailure, AFullDiskLeavesTheOldFileAndNoTemporaryOne) {
    for (TGdalFormat format : {TGdalFormat::GeoTIFF, TGdalFormat::PNG}) {
        TTempDir dir;
        const std::string path = dir.File("out");
        WriteGdalImage(RandomSampleImage(TSampleType::UInt16, 1, 16, 16, 1), path, format);
        const auto old = ReadFileBytes(path);
        // Random samples do not compress: a few MiB against a limit of 256 KiB.
        const TSampleImage big = RandomSampleImage(TSampleType::UInt16, 1, 1024, 1024, 2);
        try {
            const TFileSizeLimit limit(256 * 1024);
            WriteGdalImage(big, path, format);
            ADD_FAILURE() << "written past the limit";
        } catch (const EWriteError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("\"" + path + "\""), std::string::npos) << message;
            EXPECT_EQ(message.find(".tmp"), std::string::npos) << message;
        }
        EXPECT_EQ(ReadFileBytes(path), old);
        EXPECT_EQ(FolderContent(dir), std::vector<std::string>{"out"});
    }
}

TEST(GdalWriteFailure, ANewFileReplacesTheOldOneWholeAndKeepsItsPermissions) {
    TTempDir dir;
    const std::string path = dir.File("out.tif");
    WriteGdalImage(RandomSampleImage(TSampleType::Int16, 3, 64, 64, 1), path, TGdalFormat::GeoTIFF);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const TSampleImage image = RandomSampleImage(TSampleType::Float32, 1, 30, 20, 2);
    WriteGdalImage(image, path, TGdalFormat::GeoTIFF);
    TSampleImage read;
    ReadGdalImage(path, read);
    ExpectSamePixels(image, read);
    EXPECT_EQ(FolderContent(dir), std::vector<std::string>{"out.tif"});
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST(GdalWriteFailure, EveryNameTheFileSystemTakesCanBeWritten) {
    const TSampleImage image = RandomSampleImage(TSampleType::UInt16, 2, 20, 10, 4);
    for (TGdalFormat format : {TGdalFormat::GeoTIFF, TGdalFormat::PNG})
        for (std::size_t length : {200u, 243u, 247u, 251u, 255u}) {
            TTempDir dir;
            const std::string name(length, 'n');
            WriteGdalImage(image, dir.File(name), format);
            TSampleImage read;
            ReadGdalImage(dir.File(name), read);
            ExpectSamePixels(image, read);
            EXPECT_EQ(FolderContent(dir), std::vector<std::string>{name}) << length;
        }
}

// A child process that writes path over and over, with the default action for every
// signal; it says on ready when the first write is done.
pid_t StartEndlessWrites(const std::string& path, TGdalFormat format, int& ready) {
    const TSampleImage image = RandomSampleImage(TSampleType::UInt16, 1, 1500, 1500, 6);
    return StartSignalledChild(ready, [&](int said) {
        for (bool first = true;; first = false) {
            WriteGdalImage(image, path, format);
            if (first && ::write(said, "R", 1) != 1) _exit(2);
        }
    });
}

TEST(GdalWriteFailure, AWriteEndedBySignalLeavesTheFolderAsItWas) {
    for (TGdalFormat format : {TGdalFormat::GeoTIFF, TGdalFormat::PNG})
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
            SCOPED_TRACE(std::string(format == TGdalFormat::PNG ? "PNG, " : "GeoTIFF, ") +
                         strsignal(signal));
            TTempDir dir;
            const std::string path = dir.File("out");
            WriteFileBytes(dir.File("other.txt"), std::vector<std::uint8_t>(3, 2));
            int ready = -1;
            const pid_t child = StartEndlessWrites(path, format, ready);
            ASSERT_GT(child, 0);
            char said = 0;
            EXPECT_EQ(::read(ready, &said, 1), 1);
            ::close(ready);
            const std::vector<std::string> written{"other.txt", "out"};
            const auto whole = ReadFileBytes(path);
            // Well into the writes that follow, no other name ever holds less than the
            // whole result (one may show between the link and the rename that publish it).
            for (int look = 0; look < 40; ++look) {
                for (const auto& name : FolderContent(dir)) {
                    if (name == written[0] || name == written[1]) continue;
                    std::ifstream file(dir.File(name), std::ios::binary);
                    const std::vector<std::uint8_t> held{std::istreambuf_iterator<char>(file), {}};
                    if (file.is_open()) {
                        EXPECT_TRUE(held == whole) << name << " holds " << held.size() << " of "
                                                   << whole.size() << " bytes, look " << look;
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            ::kill(child, signal);
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
            EXPECT_EQ(FolderContent(dir), written);
        }
}

// Every file in the folder and its subfolders, by its path from the folder, as far as a
// look while they change finds them.
std::vector<std::string> FilesUnder(const TTempDir& dir) {
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator at(dir.Path(), error), end;
         !error && at != end; at.increment(error))
        if (!at->is_directory(error))
            names.push_back(std::filesystem::relative(at->path(), dir.Path()).string());
    std::sort(names.begin(), names.end());
    return names;
}

// A file a driver makes while it writes: a COG's overviews go to one before the copy that
// writes the result, late in the write.
bool DriverFileShows(const TTempDir& dir, const std::vector<std::string>& written) {
    for (const std::string& name : FilesUnder(dir))
        if (std::find(written.begin(), written.end(), name) == written.end() &&
            name.rfind("bowmend-", 0) != 0)
            return true;
    return false;
}

TEST(GdalWriteFailure, ADriversOwnFilesGoWithASignalOrWithTheNextWrite) {
    const TSampleImage image = RandomSampleImage(TSampleType::UInt16, 2, 1354, 1600, 7);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
        SCOPED_TRACE(strsignal(signal));
        TTempDir dir;
        const std::string path = dir.File("out.tif");
        WriteFileBytes(dir.File("other.txt"), std::vector<std::uint8_t>(3, 2));
        int ready = -1;
        const pid_t child = StartSignalledChild(ready, [&](int said) {
            for (bool first = true;; first = false) {
                WriteGdalImage(image, path, TGdalFormat::COG);
                if (first && ::write(said, "R", 1) != 1) _exit(2);
            }
        });
        ASSERT_GT(child, 0);
        char said = 0;
        EXPECT_EQ(::read(ready, &said, 1), 1);
        ::close(ready);
        const std::vector<std::string> written{"other.txt", "out.tif"};
        bool shown = false;
        for (int look = 0; look < 20000 && !shown; ++look) {
            shown = DriverFileShows(dir, written);
            if (!shown) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        EXPECT_TRUE(shown) << "no file of the driver's own showed";
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        if (signal != SIGKILL) {
            EXPECT_EQ(FolderContent(dir), written);
        }
        // The old result whole; what a killed run leaves, the next write to the folder clears.
        TSampleImage read;
        ReadGdalImage(path, read);
        ExpectSamePixels(image, read);
        WriteGdalImage(RandomSampleImage(TSampleType::UInt8, 1, 8, 8, 1), dir.File("next.tif"),
                       TGdalFormat::COG);
        EXPECT_EQ(FolderContent(dir),
                  (std::vector<std::string>{"next.tif", "other.txt", "out.tif"}));
    }
}

}  // namespace
}  // namespace bowmend::test
