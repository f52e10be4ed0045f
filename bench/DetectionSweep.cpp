// bowmend-detect-sweep: the scan-pattern detection over many generated swaths that were
// not tuned for one by one: every class, random phase, height, width and scene, each
// with a random set of disguises, and a few featureless seas that must give none.
// Prints how often it was right, said none or was wrong, full-width swaths apart from
// cropped ones, with every wrong answer and its confidence.
//
// Usage: bowmend-detect-sweep [--count N] [--seed N] [--verbose]

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/detect/ScanDetection.h"
#include "raster/image/ExtBitmap.h"
#include "raster/jpeg/JPEG_IO.h"
#include "tools/Swath.h"

namespace {

using namespace bowmend;
using namespace bowmend::tools;

// A small generator of our own, so that the cases are the same everywhere.
class TDraw {
public:
    explicit TDraw(std::uint64_t seed) : FState(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint64_t Next() {
        FState ^= FState << 13, FState ^= FState >> 7, FState ^= FState << 17;
        return FState;
    }
    int Int(int lo, int hi) { return lo + static_cast<int>(Next() % (hi - lo + 1)); }
    double Real(double lo, double hi) { return lo + (hi - lo) * (Next() >> 11) * 0x1.0p-53; }
    bool Chance(double p) { return Real(0, 1) < p; }

private:
    std::uint64_t FState;
};

enum TKind { FullWidth, SideCrop, CentreCrop, Featureless, KindCount };
const char* const KindNames[] = {"full width", "side crops", "centre crops", "featureless"};
const char* const ClassNames[] = {"250m", "500m", "1km", "2km"};

struct TCase {
    TSwathOptions Swath;
    TKind Kind = FullWidth;
    int Class = 0;
    int JpegQuality = 0;  // 0: no JPEG round trip
};

void DrawCut(TDraw& draw, TCase& c) {
    TSwathOptions& o = c.Swath;
    const int columns = o.Model.Columns;
    const double cut = draw.Real(0, 1);
    if (cut < 0.3) {
        c.Kind = SideCrop;
        o.Width = draw.Int(columns / 8, columns * 3 / 4);
        o.CropLeft = draw.Int(0, columns - o.Width);
    } else if (cut < 0.45) {
        c.Kind = CentreCrop;
        o.Width = draw.Int(columns / 10, columns / 4);
        o.CropLeft = (columns - o.Width) / 2 + draw.Int(-columns / 20, columns / 20);
    }
}

void DrawDisguises(TDraw& draw, TCase& c) {
    TSwathOptions& o = c.Swath;
    if (draw.Chance(0.35)) c.JpegQuality = draw.Int(60, 92);
    o.Grey = draw.Chance(0.25);
    o.Flip = draw.Chance(0.25);
    o.Mirror = draw.Chance(0.25);
    if (draw.Chance(0.2)) o.Striping = draw.Real(0.005, 0.04);
    if (draw.Chance(0.3)) o.Noise = draw.Real(0.5, 3);
    const double scene = draw.Real(0, 1);
    if (scene < 0.15)
        o.Scene = TSceneKind::Overcast;
    else if (scene < 0.3)
        o.Night = draw.Real(0.3, 0.6);
}

TCase Draw(TDraw& draw, int index) {
    TCase c;
    TSwathOptions& o = c.Swath;
    c.Class = index % 4;
    SetResolution(o.Model, ClassNames[c.Class]);
    o.Seed = static_cast<std::uint32_t>(draw.Next());
    o.Phase = draw.Int(0, 39);
    o.Rows = static_cast<int>(200 * std::exp(draw.Real(0, std::log(1500.0 / 200))));
    o.Supersample = draw.Int(1, 2);
    if (draw.Chance(0.08)) {
        c.Kind = Featureless;
        o.Scene = TSceneKind::Sea;
        o.Noise = draw.Real(0.5, 3);
        if (draw.Chance(0.5)) c.JpegQuality = draw.Int(60, 92);
        o.Grey = draw.Chance(0.25);
        return c;
    }
    DrawCut(draw, c);
    DrawDisguises(draw, c);
    return c;
}

std::string Describe(const TCase& c) {
    const TSwathOptions& o = c.Swath;
    char text[400];
    std::snprintf(text, sizeof text,
                  "%s phase %d (drawn %d), columns %d..%d of %d, %d rows, supersample %d, "
                  "seed %u%s%s%s",
                  ClassNames[c.Class], ShownPhase(o), o.Phase, o.CropLeft,
                  o.CropLeft + (o.Width ? o.Width : o.Model.Columns - o.CropLeft) - 1,
                  o.Model.Columns, o.Rows, o.Supersample, o.Seed, o.Grey ? ", grey" : "",
                  o.Flip ? ", flipped" : "", o.Mirror ? ", mirrored" : "");
    std::string s = text;
    auto add = [&](const char* format, double value) {
        std::snprintf(text, sizeof text, format, value);
        s += text;
    };
    if (c.JpegQuality) add(", JPEG %.0f", c.JpegQuality);
    if (o.Striping > 0) add(", striping %.3f", o.Striping);
    if (o.Noise > 0) add(", noise %.1f", o.Noise);
    if (o.Night > 0) add(", night %.2f", o.Night);
    if (o.Scene == TSceneKind::Overcast) s += ", overcast";
    if (o.Scene == TSceneKind::Sea) s += ", flat sea";
    return s;
}

std::string Answer(const TScanPattern& found) {
    char text[80];
    if (found.Class)
        std::snprintf(text, sizeof text, "%s phase %d confidence %.2f",
                      ClassNames[static_cast<int>(*found.Class)], found.Phase, found.Confidence);
    else
        std::snprintf(text, sizeof text, "none confidence %.2f", found.Confidence);
    return text;
}

struct TTally {
    int Right = 0, None = 0, Wrong = 0;
    std::vector<std::string> Wrongs;
};

}  // namespace

int main(int argc, char** argv) {
    int count = 200;
    std::uint64_t seed = 2024;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--count") && i + 1 < argc)
            count = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc)
            seed = std::strtoull(argv[++i], nullptr, 10);
        else if (!std::strcmp(argv[i], "--verbose"))
            verbose = true;
        else {
            std::fprintf(stderr,
                         "Usage: bowmend-detect-sweep [--count N] [--seed N] [--verbose]\n");
            return 2;
        }
    }
    const auto jpeg =
        std::filesystem::temp_directory_path() /
        ("bowmend-sweep-" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".jpg");
    TDraw draw(seed);
    TTally tallies[KindCount];
    double seconds = 0;
    for (int i = 0; i < count; ++i) {
        const TCase c = Draw(draw, i);
        TExtBitmap image;
        MakeSwath(c.Swath, image);
        if (c.JpegQuality) {
            WriteBitmapAsJpeg(image, jpeg.string(), c.JpegQuality, "",
                              image.PixelFormat() == TPixelFormat::pf8bit);
            ReadJpegIntoBitmap(&image, jpeg.string(), true, 0);
        }
        const auto start = std::chrono::steady_clock::now();
        const TScanPattern found = DetectScanPattern(image);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        TTally& t = tallies[c.Kind];
        const bool expected = c.Kind != Featureless;
        const bool right = expected && found.Class && static_cast<int>(*found.Class) == c.Class &&
                           found.Phase == ShownPhase(c.Swath);
        const std::string line = Describe(c) + ": " + Answer(found);
        if (!found.Class)
            ++t.None;
        else if (right)
            ++t.Right;
        else
            ++t.Wrong, t.Wrongs.push_back(line);
        if (verbose)
            std::printf("%s %s\n",
                        right          ? "right"
                        : !found.Class ? "none "
                                       : "WRONG",
                        line.c_str());
    }
    std::filesystem::remove(jpeg);
    for (int k = 0; k < KindCount; ++k) {
        const TTally& t = tallies[k];
        if (k == Featureless)
            std::printf("%-12s %3d swaths: %3d none (right), %3d found (wrong)\n", KindNames[k],
                        t.None + t.Wrong, t.None, t.Wrong);
        else
            std::printf("%-12s %3d swaths: %3d right, %3d none, %3d wrong\n", KindNames[k],
                        t.Right + t.None + t.Wrong, t.Right, t.None, t.Wrong);
        for (const std::string& w : t.Wrongs) std::printf("  wrong: %s\n", w.c_str());
    }
    std::printf("detection took %.1f ms per swath on average\n", 1000 * seconds / count);
}
