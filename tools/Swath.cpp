#include "Swath.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "Pixels.h"
#include "engine/core/Parallel.h"

namespace bowmend::tools {

namespace {

double DetectorGain(const TSwathOptions& o, int detector) {
    const int period = std::min(o.Model.DetectorRows, 10);
    return 1 + o.Striping * (2 * Uniform(detector % period, 0, 0, o.Seed ^ 0x57121Eu) - 1);
}

// One pixel: the ground averaged over the detector's footprint.
TRgb Pixel(const TSwathOptions& o, const TGroundScene& scene, int column, int row) {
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

// Gain, darkness and noise, each left out entirely when not asked for, so plain swaths
// keep their exact pixels.
TRgb Disguised(const TSwathOptions& o, TRgb c, int column, int row) {
    double factor = 1;
    if (o.Striping != 0) factor *= DetectorGain(o, (row + o.Phase) % o.Model.DetectorRows);
    if (o.Night > 0) factor *= std::clamp(((1 - o.Night) * o.Rows - row) / 20, 0.0, 1.0);
    if (factor != 1) c = {c.R * factor, c.G * factor, c.B * factor};
    if (o.Noise > 0) c = WithNoise(c, o.Noise, column, row, o.Seed);
    return c;
}

}  // namespace

bool SetResolution(TScanModel& m, std::string_view name) {
    const auto r = ResolutionNamed(name);
    if (!r || ClassOf(*r).ScanHeight == 0) return false;
    m = TScanModel(*r);
    return true;
}

void MakeSwath(const TSwathOptions& o, TExtBitmap& image, int threads) {
    const int width = o.Width > 0 ? o.Width : o.Model.Columns - o.CropLeft;
    if (o.CropLeft < 0 || width < 1 || o.CropLeft + width > o.Model.Columns)
        throw std::invalid_argument("the crop leaves no column of the swath");
    const TGroundScene scene(o.Seed, o.Scene);
    image.Allocate(width, o.Rows, o.Grey ? TPixelFormat::pf8bit : TPixelFormat::pf24bit);
    if (o.Grey) image.SetPalette(GreyRamp());
    ParallelFor(0, o.Rows, threads, [&](int lo, int hi) {
        for (int y = lo; y < hi; ++y) {
            std::uint8_t* row = image.ScanLine(o.Flip ? o.Rows - 1 - y : y);
            for (int i = 0; i < width; ++i) {
                const int column = o.CropLeft + i;
                const TRgb c = Disguised(o, Pixel(o, scene, column, y), column, y);
                StorePixel(row, o.Mirror ? width - 1 - i : i, c, o.Grey);
            }
        }
    });
}

int ShownPhase(const TSwathOptions& o) {
    const int s = o.Model.DetectorRows;
    const int phase = ((o.Phase % s) + s) % s;
    if (!o.Flip) return phase;
    // The first row of a scan, k s - phase, turns into the last row of a band; the next
    // band begins one row below it, at Rows - (k s - phase).
    return (((-o.Rows - phase) % s) + s) % s;
}

}  // namespace bowmend::tools
