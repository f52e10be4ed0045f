// What reading science files in a process of their own costs: a 2-band 16-bit granule
// (5416 x 8120, tiled, DEFLATE with a predictor, as the program writes them) read whole
// through the reader's process, beside the same reading in this process; and the fixed
// cost of a reader, on a file of one pixel.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchSize.h"
#include "raster/gdal/GDALFiles.h"
#include "raster/gdal/GDALOpenDataset.h"

namespace bowmend {
namespace {

std::string Written(const std::string& name, int width, int height) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("bowmend-bench-" + name + ".tif")).string();
    TSampleImage image;
    image.Allocate(width, height, 2, TSampleType::UInt16);
    std::uint32_t h = 12345;
    for (int b = 0; b < 2; ++b)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                h = h * 1664525u + 1013904223u;
                image.RowAs<std::uint16_t>(b, y)[x] =
                    static_cast<std::uint16_t>(1000 + (x + y) % 300 * 7 + (h >> 26));
            }
    WriteGdalImage(image, path, TGdalFormat::GeoTIFF);
    return path;
}

const std::string& Granule() {
    static const std::string path = Written("granule", 5416, bench::BenchRows());
    return path;
}

void BM_GdalReadIsolated(benchmark::State& state) {
    for (auto _ : state) {
        TSampleImage image;
        ReadGdalImage(Granule(), image);
        benchmark::DoNotOptimize(image.Plane(0));
    }
}

// The reader's own code, called here: what the isolation adds is the difference.
void BM_GdalReadInProcess(benchmark::State& state) {
    for (auto _ : state) {
        gdal::TOpenDataset dataset(Granule());
        const TGdalDescription& d = dataset.Description();
        TSampleImage image;
        image.Allocate(d.Width, d.Height, d.Bands, d.Type);
        for (int y = 0; y < d.Height; y += 256)
            for (int b = 0; b < d.Bands; ++b)
                dataset.ReadRows(b, y, std::min(256, d.Height - y), image.Row(b, y));
        benchmark::DoNotOptimize(image.Plane(0));
    }
}

void BM_GdalReaderStart(benchmark::State& state) {
    static const std::string pixel = Written("pixel", 1, 1);
    for (auto _ : state) {
        TSampleImage image;
        ReadGdalImage(pixel, image);
        benchmark::DoNotOptimize(image.Plane(0));
    }
}

}  // namespace

BENCHMARK(BM_GdalReadIsolated)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GdalReadInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GdalReaderStart)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace bowmend
