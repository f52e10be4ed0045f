// JPEG reading and writing at the sizes of real swath images, beside libjpeg-turbo's
// own djpeg and cjpeg on the same files. Files go to the temporary folder: point
// TMPDIR at a RAM disk to leave the disk out of the figures.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchSize.h"
#include "raster/image/ExtBitmap.h"
#include "raster/jpeg/JPEG_IO.h"

namespace bowmend {
namespace {

constexpr int ReadWidth = 5416, WriteWidth = 9320;
const int ReadHeight = bench::BenchRows(), WriteHeight = bench::BenchRows();
constexpr int Quality = 88;

// Smooth ground with fine speckle, so the coder meets neither flat nor random data.
std::uint8_t Sample(int x, int y, int channel) {
    const std::uint32_t h = (std::uint32_t(x) * 73856093u) ^ (std::uint32_t(y) * 19349663u) ^
                            (std::uint32_t(channel) * 83492791u);
    const int ground = ((x >> 3) * (channel + 1) + (y >> 2) * (3 - channel)) & 0xFF;
    const int speckle = int((h * 2654435761u) >> 28) - 8;
    return static_cast<std::uint8_t>(std::clamp(ground + speckle, 0, 255));
}

void FillSwath(TExtBitmap& bitmap, int width, int height) {
    bitmap.Allocate(width, height, TPixelFormat::pf24bit);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) row[3 * x + c] = Sample(x, y, 2 - c);
    }
}

void WritePpm(const TExtBitmap& bitmap, const std::string& fileName) {
    std::ofstream out(fileName, std::ios::binary);
    out << "P6\n" << bitmap.Width() << ' ' << bitmap.Height() << "\n255\n";
    std::string row(std::size_t(bitmap.Width()) * 3, '\0');
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* from = bitmap.ScanLine(y);
        for (std::size_t i = 0; i < row.size(); i += 3) {
            row[i] = char(from[i + 2]);
            row[i + 1] = char(from[i + 1]);
            row[i + 2] = char(from[i]);
        }
        out.write(row.data(), std::streamsize(row.size()));
    }
}

// The input files, made once for every case.
struct TFiles {
    std::string Folder, ReadJpeg, WriteSource, OurOutput, ToolOutput;
    TExtBitmap WriteImage;

    TFiles() {
        Folder =
            (std::filesystem::temp_directory_path() / ("bowmend-bench-" + std::to_string(getpid())))
                .string();
        std::filesystem::create_directories(Folder);
        ReadJpeg = Folder + "/read.jpg";
        WriteSource = Folder + "/write.ppm";
        OurOutput = Folder + "/ours.jpg";
        ToolOutput = Folder + "/tool.jpg";
        TExtBitmap readImage;
        FillSwath(readImage, ReadWidth, ReadHeight);
        WriteBitmapAsJpeg(readImage, ReadJpeg, Quality, "", false);
        FillSwath(WriteImage, WriteWidth, WriteHeight);
        WritePpm(WriteImage, WriteSource);
    }
    ~TFiles() {
        std::error_code ignored;
        std::filesystem::remove_all(Folder, ignored);
    }
};

TFiles& Files() {
    static TFiles files;
    return files;
}

// User and system time of this process or of its finished children. On a busy machine
// wall-clock time says little; this is the figure to compare between ours and the tools.
double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

template <typename Body>
void Timed(benchmark::State& state, int who, Body body) {
    const double start = CpuSeconds(who);
    for (auto _ : state) body();
    state.counters["cpu_ms"] =
        benchmark::Counter((CpuSeconds(who) - start) * 1e3, benchmark::Counter::kAvgIterations);
}

void RunTool(benchmark::State& state, const std::string& command) {
    Timed(state, RUSAGE_CHILDREN, [&] {
        if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
    });
}

void BM_ReadJpeg(benchmark::State& state) {
    const std::string& file = Files().ReadJpeg;
    TExtBitmap bitmap;
    Timed(state, RUSAGE_SELF, [&] {
        if (!ReadJpegIntoBitmap(&bitmap, file, true, 0)) state.SkipWithError("read failed");
    });
}

void BM_WriteJpeg(benchmark::State& state) {
    TFiles& files = Files();
    Timed(state, RUSAGE_SELF,
          [&] { WriteBitmapAsJpeg(files.WriteImage, files.OurOutput, Quality, "Bowmend", false); });
}

BENCHMARK(BM_ReadJpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(bench::MinSeconds(3));
BENCHMARK(BM_WriteJpeg)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(bench::MinSeconds(3));

#if defined(BOWMEND_DJPEG) && defined(BOWMEND_CJPEG)
// The tools run as child processes, so only wall-clock time means anything.
void BM_Djpeg(benchmark::State& state) {
    RunTool(state, std::string(BOWMEND_DJPEG) + " -outfile /dev/null " + Files().ReadJpeg);
}

void BM_Cjpeg(benchmark::State& state) {
    RunTool(state, std::string(BOWMEND_CJPEG) + " -quality " + std::to_string(Quality) +
                       " -outfile " + Files().ToolOutput + " " + Files().WriteSource);
}

BENCHMARK(BM_Djpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(bench::MinSeconds(3));
BENCHMARK(BM_Cjpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(bench::MinSeconds(3));
#endif

}  // namespace
}  // namespace bowmend
