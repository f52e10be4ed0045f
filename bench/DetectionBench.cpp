// The scan-pattern detection on a 250 m granule (5416 x 8120, 24-bit), beside the
// correction run of the same image, so that their ratio can be read. Both read the
// granule named by BOWMEND_BENCH_BMP (bench/run-benchmarks.sh makes it with the swath
// generator).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/detect/ScanDetection.h"
#include "engine/job/CorrectionJob.h"
#include "engine/job/ImageFiles.h"
#include "engine/job/InputReading.h"
#include "raster/image/ExtBitmap.h"

namespace bowmend {
namespace {

const TExtBitmap* GeneratedGranule() {
    static TInputImage input;
    static bool tried = false;
    if (!tried) {
        tried = true;
        const char* path = std::getenv("BOWMEND_BENCH_BMP");
        if (path) OpenInputImage(path, input);
    }
    return input.Image.Empty() ? nullptr : &input.Image;
}

void BM_DetectScanPattern(benchmark::State& state) {
    const TExtBitmap* granule = GeneratedGranule();
    if (!granule) return state.SkipWithError("BOWMEND_BENCH_BMP not set");
    TScanPattern found;
    for (auto _ : state) benchmark::DoNotOptimize(found = DetectScanPattern(*granule));
    state.counters["class"] = IndexOf(found.Class);
    state.counters["phase"] = found.Phase;
    state.counters["confidence"] = found.Confidence;
}

void BM_DetectPhase(benchmark::State& state) {
    const TExtBitmap* granule = GeneratedGranule();
    if (!granule) return state.SkipWithError("BOWMEND_BENCH_BMP not set");
    for (auto _ : state) benchmark::DoNotOptimize(DetectPhase(*granule, TResolution::Class250m));
}

// The bands of a whole correction run of the same image, as bowmend-cli does them.
void BM_CorrectGranule(benchmark::State& state) {
    const TExtBitmap* granule = GeneratedGranule();
    if (!granule) return state.SkipWithError("BOWMEND_BENCH_BMP not set");
    TExtBitmap result;
    const TCorrectionSettings settings{.Resolution = TResolution::Class250m, .Phase = 3};
    for (auto _ : state) CorrectImage(*granule, result, settings, BatchHooks());
}

BENCHMARK(BM_DetectScanPattern)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DetectPhase)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CorrectGranule)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace bowmend
