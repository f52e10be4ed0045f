// bowmend-swathgen: makes a deterministic MODIS-like swath by scanning a procedural
// ground scene with a bow-tie scanner, so samples and benchmarks need no real granule.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "ExtBitmap.h"
#include "FileRules.h"
#include "GroundScene.h"
#include "ImageFiles.h"
#include "Parallel.h"
#include "ScanModel.h"

namespace {

using namespace bowmend;
using namespace bowmend::tools;

struct TOptions {
    TScanModel Model;
    int Rows = 1000;
    int Supersample = 2;
    int Phase = DefaultPhase;  // rows of the first scan above the image
    std::uint32_t Seed = 1;
    std::string Output;
};

[[noreturn]] void Usage() {
    std::cerr << "Usage: bowmend-swathgen [--resolution 250m|500m|1km|2km] [--rows N]\n"
                 "                        [--supersample N] [--phase N] [--seed N]\n"
                 "                        OUTPUT.bmp|OUTPUT.jpg\n";
    std::exit(2);
}

void SetResolution(TScanModel& m, const std::string& name) {
    const auto r = ResolutionNamed(name);
    if (!r || ClassOf(*r).ScanHeight == 0) Usage();
    m = TScanModel(*r);
}

TOptions Parse(int argc, char** argv) {
    TOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string { return ++i < argc ? argv[i] : (Usage(), ""); };
        if (a == "--resolution")
            SetResolution(o.Model, next());
        else if (a == "--rows")
            o.Rows = std::atoi(next().c_str());
        else if (a == "--supersample")
            o.Supersample = std::atoi(next().c_str());
        else if (a == "--phase")
            o.Phase = std::atoi(next().c_str());
        else if (a == "--seed")
            o.Seed = static_cast<std::uint32_t>(std::atoll(next().c_str()));
        else if (!a.empty() && a[0] != '-' && o.Output.empty())
            o.Output = a;
        else
            Usage();
    }
    if (o.Output.empty() || o.Rows < 1 || o.Supersample < 1 || o.Phase < 0) Usage();
    return o;
}

// One pixel: the ground averaged over the detector's footprint.
TRgb Pixel(const TOptions& o, const TGroundScene& scene, int column, int row) {
    const TScanModel& m = o.Model;
    const int n = o.Supersample;
    const int detector = row + o.Phase;
    TRgb sum{0, 0, 0};
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
            const double angle = m.ScanAngle(column + (a + 0.5) / n - 0.5);
            const double along = m.AlongTrackKm(
                detector / m.DetectorRows, detector % m.DetectorRows + (b + 0.5) / n - 0.5, angle);
            const TRgb c = scene.Colour(m.CrossTrackKm(angle), along);
            sum = {sum.R + c.R, sum.G + c.G, sum.B + c.B};
        }
    const double k = 1.0 / (n * n);
    return {sum.R * k, sum.G * k, sum.B * k};
}

std::uint8_t Byte(double v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
}

}  // namespace

int main(int argc, char** argv) {
    const TOptions o = Parse(argc, argv);
    const TGroundScene scene(o.Seed);
    TExtBitmap image;
    image.SetSize(o.Model.Columns, o.Rows);
    ParallelFor(0, o.Rows, 0, [&](int lo, int hi) {
        for (int y = lo; y < hi; ++y) {
            std::uint8_t* row = image.ScanLine(y);
            for (int x = 0; x < o.Model.Columns; ++x) {
                const TRgb c = Pixel(o, scene, x, y);
                row[3 * x] = Byte(c.B), row[3 * x + 1] = Byte(c.G), row[3 * x + 2] = Byte(c.R);
            }
        }
    });
    try {
        WriteResultImage(image, o.Output, IsBmpFile(o.Output) ? TImageKind::Bmp : TImageKind::Jpeg);
    } catch (const std::exception& e) {
        std::cerr << "bowmend-swathgen: " << o.Output << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
