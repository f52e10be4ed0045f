// A GDAL output replaces its target only when complete: a failure leaves the old file
// as it was and no temporary file, and says which file and why.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "GDALFixtures.h"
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

}  // namespace
}  // namespace bowmend::test
