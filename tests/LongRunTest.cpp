// Thousands of damaged files through one process, as a Dask worker, a long batch or the
// window meets them: resident memory and the address space stay flat. A bound, not a
// timing: a file's worth of memory kept per file would pass it within a few hundred.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "BMPBuilder.h"
#include "engine/job/CorrectionJob.h"
#include "engine/job/InputReading.h"
#include "raster/jpeg/JPEG_IO.h"

// Freed heap blocks wait in a quarantine of this size under AddressSanitizer, so that
// it fills early and its growth is not taken for the program's.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

namespace bowmend::test {
namespace {

// A field of /proc/self/status in KB: VmRSS (resident) or VmSize (address space).
long StatusKb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string name;
    long value = 0;
    while (status >> name) {
        if (name == field + ":") {
            status >> value;
            return value;
        }
        status.ignore(1 << 12, '\n');
    }
    return -1;
}

// A 24-bit BMP declaring width x height (pixel memory past the size that is mapped
// rather than taken from the heap) that holds a twelfth of its rows.
std::vector<std::uint8_t> CutBmp(int width, int height, unsigned seed) {
    TBmpRecipe r;
    r.Width = width;
    r.Height = height;
    const std::size_t stride = (std::size_t(width) * 3 + 3) / 4 * 4;
    r.Pixels = Pattern(stride * height / 12, seed);
    return BuildBmp(r);
}

// A JPEG whose coded data has 48 one bits in a row near its end: no Huffman code is that
// long, and there libjpeg-turbo decodes bit by bit and says so.
std::vector<std::uint8_t> DamagedJpeg(const std::string& path, int width, int height) {
    TExtBitmap image;
    image.SetPixelFormat(TPixelFormat::pf24bit);
    image.SetSize(width, height);
    FillPattern(image, 7);
    EXPECT_TRUE(WriteBitmapAsJpeg(image, path, 50, "", false));
    auto bytes = ReadFileBytes(path);
    const std::size_t at = bytes.size() - 200;
    for (std::size_t i = at; i < at + 12; i += 2) bytes[i] = 0xFF, bytes[i + 1] = 0;
    return bytes;
}

TEST(LongRun, ThousandsOfDamagedFilesKeepMemoryFlat) {
    TTempDir dir;
    // Files of several sizes, so that no block of memory simply fits the one before.
    std::vector<std::string> files;
    for (int k = 0; k < 6; ++k) {
        files.push_back(dir.File("cut" + std::to_string(k) + ".bmp"));
        WriteFileBytes(files.back(), CutBmp(1500 + 37 * k, 1000 + 53 * k, k + 1));
    }
    for (int k = 0; k < 2; ++k) {
        files.push_back(dir.File("damaged" + std::to_string(k) + ".jpg"));
        WriteFileBytes(files.back(), DamagedJpeg(files.back(), 1300 + 41 * k, 1100 + 9 * k));
    }
    constexpr int Runs = 2400, WarmUp = 300;
    long rss = 0, size = 0;
    for (int i = 0; i < Runs; ++i) {
        const std::string& file = files[i % files.size()];
        SCOPED_TRACE(file);
        // As the window reads a file, and every so often as a batch corrects it.
        TInputImage input;
        OpenInputImage(file, input);
        ASSERT_FALSE(InputWarning(input).empty());
        if (i % 25 == 0) {
            TJobOptions options;
            options.Resolution = TResolution::Class1km;
            options.Output = dir.File(file.ends_with(".bmp") ? "out.bmp" : "out.jpg");
            const TJobResult job = RunCorrectionJob(file, options, BatchHooks(1));
            ASSERT_TRUE(job.Written) << job.Error;
            ASSERT_FALSE(job.Warning.empty());
        }
        if (i == WarmUp) rss = StatusKb("VmRSS"), size = StatusKb("VmSize");
    }
    const long grewRss = StatusKb("VmRSS") - rss, grewSize = StatusKb("VmSize") - size;
    EXPECT_LT(grewRss, 64 << 10) << "KB of resident memory over " << Runs - WarmUp << " files";
    EXPECT_LT(grewSize, 256 << 10) << "KB of address space over " << Runs - WarmUp << " files";
}

}  // namespace
}  // namespace bowmend::test
