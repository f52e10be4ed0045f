// The correction at the size of a 250 m granule (5416 x 8120, 24-bit, class 250m,
// phase 3), each figure beside a reference measured in the same run: memcpy of the
// image, and for whole runs the file coding alone.
//
// The whole-run cases read the granule named by BOWMEND_BENCH_JPEG and
// BOWMEND_BENCH_BMP (bench/run-benchmarks.sh makes them with the swath generator).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "BenchSize.h"
#include "engine/job/CorrectionJob.h"
#include "engine/job/ImageFiles.h"
#include "engine/job/InputReading.h"
#include "engine/pictures/CorrectionRun.h"
#include "engine/pictures/Geometry.h"
#include "engine/samples/SampleCorrection.h"
#include "raster/image/ExtBitmap.h"
#include "raster/jpeg/JPEG_IO.h"

namespace bowmend {
namespace {

constexpr int GranuleWidth = 5416;
const int GranuleHeight = bench::BenchRows();

void FillGranule(TExtBitmap& image) {
    image.Allocate(GranuleWidth, GranuleHeight, TPixelFormat::pf24bit);
    std::uint32_t h = 12345;
    for (int y = 0; y < GranuleHeight; ++y) {
        std::uint8_t* row = image.ScanLine(y);
        for (int i = 0; i < 3 * GranuleWidth; ++i) {
            h = h * 1664525u + 1013904223u;
            row[i] = static_cast<std::uint8_t>(((i / 3 + y) & 0xFF) ^ (h >> 29));
        }
    }
}

const TExtBitmap& Granule() {
    static TExtBitmap image;
    if (image.Empty()) FillGranule(image);
    return image;
}

void Touch(TExtBitmap& image) {
    for (int y = 0; y < image.Height(); ++y) std::memset(image.ScanLine(y), 0, image.Stride());
}

void CopyBytes(benchmark::State& state, int width) {
    TExtBitmap from, to;
    from.Allocate(width, GranuleHeight, TPixelFormat::pf24bit);
    to.Allocate(width, GranuleHeight, TPixelFormat::pf24bit);
    Touch(from);
    Touch(to);
    const std::size_t bytes = from.Stride() * GranuleHeight;
    for (auto _ : state) {
        std::memcpy(to.ScanLine(0), from.ScanLine(0), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_MemcpyGranule(benchmark::State& state) { CopyBytes(state, GranuleWidth); }
void BM_MemcpyGeometryOutput(benchmark::State& state) { CopyBytes(state, 9320); }

// Bands only: the band rows worked out, the fill, every band and the dark-row repair.
void BM_RemapPass(benchmark::State& state) {
    const TExtBitmap& source = Granule();
    TExtBitmap dest;
    dest.SetBrushColor(clBlack);
    dest.SetSize(source.Width(), source.Height());
    Touch(dest);
    const TCorrectionSettings settings{.Resolution = TResolution::Class250m, .Phase = 3};
    for (auto _ : state) RemoveBowTie(source, dest, settings, BatchHooks(state.range(0)));
}

// A 16-bit science band of the granule's size, values across the whole range.
const TSampleImage& SampleGranule() {
    static TSampleImage image;
    if (!image.Empty()) return image;
    image.Allocate(GranuleWidth, GranuleHeight, 1, TSampleType::UInt16);
    std::uint32_t h = 12345;
    for (int y = 0; y < GranuleHeight; ++y) {
        std::uint16_t* row = image.RowAs<std::uint16_t>(0, y);
        for (int x = 0; x < GranuleWidth; ++x) {
            h = h * 1664525u + 1013904223u;
            row[x] = static_cast<std::uint16_t>(((x + y) * 97) ^ (h >> 20));
        }
    }
    return image;
}

void BM_MemcpySampleGranule(benchmark::State& state) {
    const TSampleImage& from = SampleGranule();
    TSampleImage to;
    to.Allocate(from.Width(), from.Height(), 1, from.Type());
    std::memset(to.Plane(0), 0, to.PlaneBytes());
    for (auto _ : state) {
        std::memcpy(to.Plane(0), from.Plane(0), from.PlaneBytes());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * from.PlaneBytes()));
}

// The band pass on 16-bit samples: the band rows worked out, every band, the rows no
// band covers. The result keeps its planes from one run to the next.
void BM_SampleBandPass(benchmark::State& state) {
    const TSampleImage& source = SampleGranule();
    TSampleImage result;
    const TCorrectionSettings settings{.Resolution = TResolution::Class250m, .Phase = 3};
    RemoveBowTie(source, result, settings, BatchHooks(state.range(0)));
    for (auto _ : state) RemoveBowTie(source, result, settings, BatchHooks(state.range(0)));
}

void BM_GeometryResample(benchmark::State& state) {
    TExtBitmap image;
    for (auto _ : state) {
        state.PauseTiming();
        image.Assign(Granule());
        state.ResumeTiming();
        CorrectGeometry(image, TResolution::Class250m, {}, static_cast<int>(state.range(0)));
    }
}

std::string EnvPath(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Decoding the input and encoding a result of the corrected size: the codec floor.
void JpegCodecFloor(benchmark::State& state, const char* variable) {
    const std::string input = EnvPath(variable);
    if (input.empty()) return state.SkipWithError("granule path not set");
    const std::string output = input + ".floor.jpg";
    // Real picture content, as wide as a corrected granule: flat data would code faster.
    TExtBitmap wide;
    TInputImage first;
    OpenInputImage(input, first);
    wide.SetSize(9320, first.Image.Height());
    wide.Draw(0, 0, first.Image);
    wide.Draw(9320 - first.Image.Width(), 0, first.Image);
    for (auto _ : state) {
        TInputImage source;
        OpenInputImage(input, source);
        WriteBitmapAsJpeg(wide, output, JpegQuality, std::string(JpegCreditLine), false);
    }
    std::remove(output.c_str());
}

// Everything bowmend-cli does for one file, in this process.
void WholeRun(benchmark::State& state, const char* variable) {
    const std::string input = EnvPath(variable);
    if (input.empty()) return state.SkipWithError("granule path not set");
    const std::string output = input + ".bench-out" + (input.ends_with(".bmp") ? ".bmp" : ".jpg");
    const TCorrectionSettings settings{
        .Resolution = TResolution::Class250m, .Phase = 3, .CorrectGeometry = true};
    for (auto _ : state) {
        TInputImage source;
        TExtBitmap result;
        OpenInputImage(input, source);
        CorrectImage(source.Image, result, settings, BatchHooks(0));
        WriteResultImage(result, output, source.Kind);
    }
    std::remove(output.c_str());
}

void BM_JpegCodecFloor(benchmark::State& state) { JpegCodecFloor(state, "BOWMEND_BENCH_JPEG"); }
void BM_WholeRunJpeg(benchmark::State& state) { WholeRun(state, "BOWMEND_BENCH_JPEG"); }
void BM_WholeRunBmp(benchmark::State& state) { WholeRun(state, "BOWMEND_BENCH_BMP"); }

// The same through the job bowmend-cli runs, which streams the rows: decoding on one
// thread, the rest on another. Arg: threads, 0 for one per core.
void StreamedRun(benchmark::State& state, const char* variable) {
    const std::string input = EnvPath(variable);
    if (input.empty()) return state.SkipWithError("granule path not set");
    TJobOptions options;
    options.Resolution = TResolution::Class250m;
    options.Phase = 3;
    options.Geometry = true;
    options.Output = input + ".bench-out" + (input.ends_with(".bmp") ? ".bmp" : ".jpg");
    for (auto _ : state) {
        const TJobResult job =
            RunCorrectionJob(input, options, BatchHooks(static_cast<int>(state.range(0))));
        if (!job.Written) return state.SkipWithError(job.Error.c_str());
    }
    std::remove(options.Output.c_str());
}

void BM_StreamedRunJpeg(benchmark::State& state) { StreamedRun(state, "BOWMEND_BENCH_JPEG"); }
void BM_StreamedRunBmp(benchmark::State& state) { StreamedRun(state, "BOWMEND_BENCH_BMP"); }

// A full pass, four granules long: the streamed run's time should grow in proportion.
void BM_PassCodecFloor(benchmark::State& state) {
    JpegCodecFloor(state, "BOWMEND_BENCH_PASS_JPEG");
}
void BM_StreamedPassJpeg(benchmark::State& state) { StreamedRun(state, "BOWMEND_BENCH_PASS_JPEG"); }
void BM_StreamedPassBmp(benchmark::State& state) { StreamedRun(state, "BOWMEND_BENCH_PASS_BMP"); }

// Reading the input BMP and writing one of the corrected size: the file floor of a
// BMP run.
void BM_BmpFileFloor(benchmark::State& state) {
    const std::string input = EnvPath("BOWMEND_BENCH_BMP");
    if (input.empty()) return state.SkipWithError("BOWMEND_BENCH_BMP not set");
    const std::string output = input + ".floor.bmp";
    TExtBitmap wide;
    wide.Allocate(9320, GranuleHeight, TPixelFormat::pf24bit);
    for (auto _ : state) {
        TExtBitmap image;
        image.LoadFromFile(input);
        wide.SaveToFile(output);
    }
    std::remove(output.c_str());
}

BENCHMARK(BM_MemcpyGranule)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyGeometryOutput)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RemapPass)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpySampleGranule)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SampleBandPass)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GeometryResample)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JpegCodecFloor)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(bench::Repeats(3));
BENCHMARK(BM_WholeRunJpeg)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(bench::Repeats(3));
BENCHMARK(BM_StreamedRunJpeg)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(bench::Repeats(3));
BENCHMARK(BM_StreamedRunBmp)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(bench::Repeats(3));
BENCHMARK(BM_PassCodecFloor)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(bench::Repeats(2));
BENCHMARK(BM_StreamedPassJpeg)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(bench::Repeats(2));
BENCHMARK(BM_StreamedPassBmp)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(bench::Repeats(2));
BENCHMARK(BM_BmpFileFloor)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(bench::Repeats(3));
BENCHMARK(BM_WholeRunBmp)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(bench::Repeats(3));

}  // namespace
}  // namespace bowmend
