#include "Swath.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "OrbitView.h"
#include "Pixels.h"
#include "engine/core/Parallel.h"

namespace bowmend::tools {

namespace {

double DetectorGain(const TSwathOptions& o, int detector) {
    const int period = std::min(o.Model.DetectorRows, 10);
    return 1 + o.Striping * (2 * Uniform(detector % period, 0, 0, o.Seed ^ 0x57121Eu) - 1);
}

// The first scan's nadir over the ellipsoid: a descending pass, or one whose swath
// spans longitude 180.
constexpr double StartLatitude = 40.0, StartLongitude = 15.0, AntimeridianLongitude = 178.0;

std::optional<TOrbitView> ViewOf(const TSwathOptions& o) {
    if (!o.Ellipsoid) return std::nullopt;
    return TOrbitView(o.Model, StartLatitude,
                      o.Antimeridian ? AntimeridianLongitude : StartLongitude);
}

// What detector row j of scan k sees at this scan angle.
TRgb Seen(const TSwathOptions& o, const TGroundScene& scene, const std::optional<TOrbitView>& view,
          int scan, double detectorRow, double angle) {
    const TScanModel& m = o.Model;
    if (!view) return scene.Colour(m.CrossTrackKm(angle), m.AlongTrackKm(scan, detectorRow, angle));
    double x = 0, y = 0;
    view->SceneKm(view->Look(scan, detectorRow, angle), x, y);
    return scene.Colour(x, y);
}

// One pixel: the ground averaged over the detector's footprint.
TRgb Pixel(const TSwathOptions& o, const TGroundScene& scene, const std::optional<TOrbitView>& view,
           int column, int row) {
    const TScanModel& m = o.Model;
    const int n = o.Supersample;
    const int detector = row + o.Phase;
    TRgb sum{0, 0, 0};
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
            const double angle = m.ScanAngle(column + (a + 0.5) / n - 0.5);
            const TRgb c = Seen(o, scene, view, detector / m.DetectorRows,
                                detector % m.DetectorRows + (b + 0.5) / n - 0.5, angle);
            sum = {sum.R + c.R, sum.G + c.G, sum.B + c.B};
        }
    const double k = 1.0 / (n * n);
    return {sum.R * k, sum.G * k, sum.B * k};
}

int KeptWidth(const TSwathOptions& o) {
    const int width = o.Width > 0 ? o.Width : o.Model.Columns - o.CropLeft;
    if (o.CropLeft < 0 || width < 1 || o.CropLeft + width > o.Model.Columns)
        throw std::invalid_argument("the crop leaves no column of the swath");
    return width;
}

// Calls visit(swath column, swath row, image column, image row) for every pixel kept,
// rows split over threads.
template <typename TVisit>
void EachPixel(const TSwathOptions& o, int threads, TVisit visit) {
    const int width = KeptWidth(o);
    ParallelFor(0, o.Rows, threads, [&](int lo, int hi) {
        for (int y = lo; y < hi; ++y)
            for (int i = 0; i < width; ++i)
                visit(o.CropLeft + i, y, o.Mirror ? width - 1 - i : i, o.Flip ? o.Rows - 1 - y : y);
    });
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
    const int width = KeptWidth(o);
    const TGroundScene scene(o.Seed, o.Scene);
    const std::optional<TOrbitView> view = ViewOf(o);
    image.Allocate(width, o.Rows, o.Grey ? TPixelFormat::pf8bit : TPixelFormat::pf24bit);
    if (o.Grey) image.SetPalette(GreyRamp());
    EachPixel(o, threads, [&](int column, int row, int x, int y) {
        const TRgb c = Disguised(o, Pixel(o, scene, view, column, row), column, row);
        StorePixel(image.ScanLine(y), x, c, o.Grey);
    });
}

TGeolocation LocateSwath(const TSwathOptions& o, int threads) {
    const std::optional<TOrbitView> view = ViewOf(o);
    if (!view) throw std::invalid_argument("only a swath scanned over the ellipsoid is located");
    const std::size_t width = std::size_t(KeptWidth(o));
    TGeolocation g;
    g.Latitude.resize(width * std::size_t(o.Rows));
    g.Longitude.resize(g.Latitude.size());
    const TScanModel& m = o.Model;
    EachPixel(o, threads, [&](int column, int row, int x, int y) {
        const int detector = row + o.Phase;
        const TGroundPoint p =
            view->Look(detector / m.DetectorRows, detector % m.DetectorRows, m.ScanAngle(column));
        const std::size_t at = std::size_t(y) * width + std::size_t(x);
        g.Latitude[at] = p.Latitude;
        g.Longitude[at] = p.Longitude;
    });
    return g;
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
