// GDAL datasets are parsed by a reader in a process of its own. Whatever the reader does
// on a file (crash, exit, stall, send nonsense or a size no file should get), that file
// fails with a reason and the next one is read, with no process or descriptor left over;
// what it sends is believed only as far as it was asked for.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/landlock.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

#include "FaultyReader.h"
#include "GDALFixtures.h"
#include "TestFiles.h"
#include "platform/Exceptions.h"
#include "raster/gdal/GDALFileGuard.h"
#include "raster/gdal/GDALFiles.h"
#include "raster/gdal/GDALReaderProtocol.h"
#include "raster/gdal/GDALRowSource.h"

namespace bowmend::test {
namespace {

namespace p = gdal::protocol;

// Every row of name through a row source of that patience, asked for a band at a time.
TSampleImage ReadThrough(const std::string& name, std::chrono::milliseconds patience) {
    TGdalRowSource source(name, {patience});
    const TGdalDescription& d = source.Description();
    TSampleImage image;
    image.Allocate(d.Width, d.Height, d.Bands, d.Type);
    for (int b = 0; b < d.Bands; ++b) {
        source.Ask(b, 0, d.Height);
        source.Take(image.Plane(b));
    }
    return image;
}

std::string Failure(const std::string& name, std::chrono::milliseconds patience) {
    try {
        ReadThrough(name, patience);
    } catch (const Exception& e) {
        return e.what();
    }
    return "read";
}

class GdalReader : public testing::Test {
protected:
    GdalReader() {
        Image = RandomSampleImage(TSampleType::UInt16, 2, 300, 200, 3);
        WriteGdalImage(Image, Good, TGdalFormat::GeoTIFF);
        std::filesystem::copy_file(Good, Bad);
    }

    TTempDir Dir;
    const std::string Good = Dir.File("good.tif"), Bad = Dir.File("bad.tif");
    TSampleImage Image;
};

TEST_F(GdalReader, WhateverTheReaderDoesFailsThatFileOnly) {
    using namespace std::chrono_literals;
    // Only stalls wait out the patience; the rest answer at once, on a busy machine too.
    const struct {
        const char* Fault;
        const char* Says;
        std::chrono::milliseconds Patience = 60s;
    } cases[] = {
        {"crash@open:bad", "the GeoTIFF reader crashed on this file (signal 11)"},
        {"crash@read:bad", "the GeoTIFF reader crashed on this file (signal 11)"},
        {"exit@open:bad", "the GeoTIFF reader failed on this file (exit status 3)"},
        {"stall@open:bad", "the GeoTIFF reader made no progress for 1 s on this file", 1s},
        {"stall@read:bad", "the GeoTIFF reader made no progress for 1 s on this file", 1s},
        {"huge@open:bad", "the GeoTIFF reader answered nonsense on this file"},
        {"short@read:bad", "the GeoTIFF reader answered nonsense on this file"},
        {"close@open:bad", "the GeoTIFF reader was killed on this file"},
        // What the protocol allows but no file may have: refused before any allocation.
        {"lie@open:bad", "Image too large: 2147483647 x 2147483647 pixels in 64 bands"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Fault);
        const TFaultyReader reader(c.Fault);
        const std::string message = Failure(Bad, c.Patience);
        EXPECT_NE(message.find(c.Says), std::string::npos) << message;
        ExpectSamePixels(Image, ReadThrough(Good, 60s));
    }
}

// Code a hostile file had taken over the reader with, opening a file of its own past the
// libraries' open calls, still reads nothing, where the kernel can confine the reader:
// neither the user's files nor the system's, whose libraries and data were opened before.
TEST_F(GdalReader, ATakenOverReaderReadsNoOtherFile) {
    if (::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION) < 1)
        GTEST_SKIP() << "the kernel confines no process (Landlock)";
    WriteFileBytes(Dir.File("secret.txt"), std::vector<std::uint8_t>(8, 's'));
    const std::string files[] = {Dir.File("secret.txt"), "/usr/share/common-licenses/GPL-3",
                                 "/sys/class/net/lo/address", "/etc/passwd", "/proc/self/environ"};
    for (const std::string& file : files) {
        if (!std::filesystem::exists(file)) continue;
        ::setenv("BOWMEND_READER_PEEK", file.c_str(), 1);
        const TFaultyReader reader("peek@open:bad");
        EXPECT_EQ(Failure(Bad, std::chrono::seconds(60)), "read") << file;
    }
    ::unsetenv("BOWMEND_READER_PEEK");
}

std::size_t OpenDescriptors() {
    return std::size_t(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                     std::filesystem::directory_iterator{}));
}

bool HasChildren() {
    int status = 0;
    return ::waitpid(-1, &status, WNOHANG) != -1 || errno != ECHILD;
}

TEST_F(GdalReader, ManyFilesLeaveNoProcessNorDescriptor) {
    const TFaultyReader reader("crash@read:bad");
    const std::size_t before = OpenDescriptors();
    for (int i = 0; i < 40; ++i) {
        TSampleImage image;
        ReadGdalImage(Good, image);
        EXPECT_THROW(ReadGdalImage(Bad, image), EInvalidGraphic);
        EXPECT_THROW(ReadGdalImage(Dir.File("missing.tif"), image), Exception);
    }
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_FALSE(HasChildren());
}

// The command line and the Python module read files on many threads at once.
TEST_F(GdalReader, ThreadsReadAndCrashTogether) {
    const TFaultyReader reader("crash@read:bad");
    std::vector<std::thread> threads;
    std::atomic<int> read{0}, failed{0};
    int bad = 0;
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 10; ++i) bad += (i + t) % 3 == 0;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                TSampleImage image;
                try {
                    ReadGdalImage((i + t) % 3 ? Good : Bad, image);
                    if (std::memcmp(image.Plane(1), Image.Plane(1), Image.PlaneBytes()) == 0)
                        ++read;
                } catch (const EInvalidGraphic&) {
                    ++failed;
                }
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(read + failed, 40);
    EXPECT_EQ(failed, bad);
    EXPECT_FALSE(HasChildren());
}

TEST(GdalReaderProtocol, MessagesThatBreakItAreRefused) {
    TGdalDescription good;
    good.Width = 5;
    good.Height = 3;
    good.Bands = 2;
    good.Type = TSampleType::Int16;
    good.BandInfo.resize(2);
    good.BandInfo[1].Special.Fill = -1;
    good.Metadata = {{"", "KEY", "value"}};
    good.Georeference.ControlPoints.resize(1);
    p::TWriter writer;
    p::Put(writer, good);
    const std::vector<std::uint8_t> bytes = writer.Bytes();
    p::TReader whole(bytes);
    EXPECT_EQ(p::GetDescription(whole).BandInfo[1].Special.Fill, -1);

    const auto patched = [&](std::size_t at, std::uint32_t value) {
        std::vector<std::uint8_t> copy = bytes;
        std::memcpy(&copy[at], &value, sizeof value);
        return copy;
    };
    const struct {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
    } cases[] = {
        {"cut short", {bytes.begin(), bytes.end() - 1}},
        {"a byte too many",
         [&] {
             auto b = bytes;
             b.push_back(0);
             return b;
         }()},
        {"a negative width", patched(0, 0xffffffff)},
        {"no bands", patched(8, 0)},
        {"65 bands", patched(8, 65)},
        {"an unknown sample type", patched(12, 8)},
        {"no block rows", patched(16, 0)},
        {"a count of metadata items past the end", patched(24, 0x10000000)},
        {"a text past the end", patched(28, 0xfffffff0)},
    };
    for (const auto& c : cases) {
        p::TReader in(c.Bytes);
        EXPECT_THROW(p::GetDescription(in), p::EGarbled) << c.Name;
    }
}

// The guard in front of the libraries' open calls lets them read the named file and
// make nothing: where the kernel confines no process, an HDF5 file once had its family
// driver make thousands of empty files beside it, and its external storage once read
// the machine's MAC address. What the libraries need of the system they open before.
TEST(GdalFileGuard, OnlyTheNamedFileIsReadAndNothingIsMade) {
    TTempDir dir;
    const std::string named = dir.File("granule0.h5"), other = dir.File("other.h5"),
                      absent = dir.File("granule1.h5");
    const std::vector<std::uint8_t> bytes{1, 2, 3};
    for (const std::string& file : {named, other}) WriteFileBytes(file, bytes);
    const struct {
        const char* What;
        std::string Path;
        int Flags;
        bool Allowed;
    } cases[] = {
        {"the named file, read", named, O_RDONLY, true},
        {"the named file, written", named, O_RDWR, false},
        {"the named file, emptied", named, O_RDONLY | O_TRUNC, false},
        {"another file, read", other, O_RDONLY, false},
        {"a file not there, read", absent, O_RDONLY, true},
        {"a file not there, made", absent, O_RDWR | O_CREAT, false},
        {"a file not there, made to write", absent, O_WRONLY | O_CREAT | O_EXCL, false},
        {"its folder", dir.File(""), O_RDONLY | O_DIRECTORY, false},
        {"a device", "/dev/null", O_RDONLY, false},
        {"a system data file", "/usr/share/common-licenses/GPL-3", O_RDONLY, false},
        {"the kernel's figures", "/sys/class/net/lo/address", O_RDONLY, false},
        {"a library", "/proc/self/exe", O_RDONLY, false},
    };
    for (const auto& c : cases) {
        if (!std::filesystem::exists(c.Path) && c.Path != absent) continue;
        gdal::guard::Begin({named});
        EXPECT_EQ(gdal::guard::MayOpen(AT_FDCWD, c.Path.c_str(), c.Flags), c.Allowed) << c.What;
        EXPECT_EQ(gdal::guard::End().empty(), c.Allowed) << c.What;
    }
    gdal::guard::Begin({named});
    EXPECT_FALSE(gdal::guard::MayOpen(absent.c_str(), "w")) << "fopen to write";
    EXPECT_TRUE(gdal::guard::MayOpen(absent.c_str(), "r")) << "fopen to read";
    (void)gdal::guard::End();
    EXPECT_TRUE(gdal::guard::MayOpen(AT_FDCWD, absent.c_str(), O_RDWR | O_CREAT))
        << "once the reading is over";
    EXPECT_FALSE(std::filesystem::exists(absent));
    // The memory GDAL's control group allows, which it reads by itself as it opens a
    // netCDF file, is refused without blaming the dataset.
    gdal::guard::Begin({named});
    EXPECT_FALSE(gdal::guard::MayOpen("/proc/self/cgroup", "r"));
    EXPECT_EQ(gdal::guard::End(), "");
}

}  // namespace
}  // namespace bowmend::test
