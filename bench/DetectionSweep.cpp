// bowmend-detect-sweep: the scan-pattern detection over many generated swaths that were
// not tuned for one by one: every class, random phase, height, width and scene, each
// with a random set of disguises, and a few featureless seas that must give none. Then
// pictures whose rows repeat the same way at every column (enlargements, checkerboards,
// coarse JPEG, rows a scaler repeated), which must give none too; they are drawn apart,
// so that the swaths of a seed stay the same whatever their number.
// Prints how often it was right, said none or was wrong, by kind, with every wrong
// answer and its confidence.
//
// Usage: bowmend-detect-sweep [--count N] [--repeats N] [--seed N] [--verbose]
//        (repeats: count / 2 unless given)

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/detect/ScanDetection.h"
#include "raster/image/ExtBitmap.h"
#include "raster/jpeg/JPEG_IO.h"
#include "tools/Repeats.h"
#include "tools/Swath.h"

namespace {

using namespace bowmend;
using namespace bowmend::tools;

// A small generator of our own, so that the cases are the same everywhere.
class TDraw {
public:
    // Seed 0 gives state 1; a state of zero would stay zero through every shift and XOR below.
    explicit TDraw(std::uint64_t seed) : FState(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint64_t Next() {
        FState ^= FState << 13, FState ^= FState >> 7, FState ^= FState << 17;
        return FState;
    }
    // Both ends are included: Int(0, 39) takes the remainder by 40. hi must not be below lo, as hi
    // = lo - 1 would divide by zero.
    int Int(int lo, int hi) { return lo + static_cast<int>(Next() % (hi - lo + 1)); }
    // The top 53 bits, as many as a double holds exactly, scaled to a fraction from 0 to just
    // below 1.
    double Real(double lo, double hi) { return lo + (hi - lo) * (Next() >> 11) * 0x1.0p-53; }
    // Uses up one draw whatever the outcome.
    bool Chance(double p) { return Real(0, 1) < p; }

private:
    std::uint64_t FState;
};

// The order carries meaning: kinds before Featureless must be detected, and those from it on must
// give none. The values also index KindNames and the tallies.
enum TKind {
    FullWidth,
    SideCrop,
    CentreCrop,
    Featureless,
    EnlargedBlocks,  // the repeats, in the order of TRepeatKind
    EnlargedRows,
    Checkerboard,
    CoarseJpeg,
    ScalerRows,
    KindCount
};
// 9 - 4 = 5 kinds of repeats.
constexpr int RepeatKinds = KindCount - EnlargedBlocks;
const char* const KindNames[] = {"full width",    "side crops",      "centre crops",
                                 "featureless",   "enlarged blocks", "enlarged rows",
                                 "checkerboards", "coarse JPEG",     "scaler rows"};
// Indexed by TCase::Class and by the detected class cast to int, so the order must be that of
// TResolution.
const char* const ClassNames[] = {"250m", "500m", "1km", "2km"};

// One picture to make and the answer to expect. When Repeat is set, Swath and Class play no part.
struct TCase {
    TSwathOptions Swath;
    std::optional<TRepeatOptions> Repeat;  // a picture of repeats in place of a swath
    TKind Kind = FullWidth;
    int Class = 0;
    int JpegQuality = 0;  // 0: no JPEG round trip
};

// Needs the model's resolution set, since the cut is a share of its columns. One draw decides: 30
// % side crops, 15 % centre crops, and the remaining 55 % stay full width.
void DrawCut(TDraw& draw, TCase& c) {
    TSwathOptions& o = c.Swath;
    const int columns = o.Model.Columns;
    const double cut = draw.Real(0, 1);
    if (cut < 0.3) {
        c.Kind = SideCrop;
        o.Width = draw.Int(columns / 8, columns * 3 / 4);
        // The left edge goes no further than columns - Width, so the crop ends inside the swath.
        o.CropLeft = draw.Int(0, columns - o.Width);
    } else if (cut < 0.45) {
        c.Kind = CentreCrop;
        o.Width = draw.Int(columns / 10, columns / 4);
        // Of 1000 columns, a crop 250 wide starts at 375 give or take 50, so it stays within
        // columns 325 to 675.
        o.CropLeft = (columns - o.Width) / 2 + draw.Int(-columns / 20, columns / 20);
    }
}

// A hit draws further numbers for its strength, so adding, dropping or reordering a draw changes
// this case and all later ones of the same seed.
void DrawDisguises(TDraw& draw, TCase& c) {
    TSwathOptions& o = c.Swath;
    if (draw.Chance(0.35)) c.JpegQuality = draw.Int(60, 92);
    o.Grey = draw.Chance(0.25);
    o.Flip = draw.Chance(0.25);
    o.Mirror = draw.Chance(0.25);
    if (draw.Chance(0.2)) o.Striping = draw.Real(0.005, 0.04);
    if (draw.Chance(0.3)) o.Noise = draw.Real(0.5, 3);
    // One draw serves both, so a swath is overcast (15 %), dimmed by Night (15 %) or neither, but
    // not both at once.
    const double scene = draw.Real(0, 1);
    if (scene < 0.15)
        o.Scene = TSceneKind::Overcast;
    else if (scene < 0.3)
        o.Night = draw.Real(0.3, 0.6);
}

// The index fixes the class, so the four classes come up equally often; the rest comes from draw,
// in a fixed order.
TCase Draw(TDraw& draw, int index) {
    TCase c;
    TSwathOptions& o = c.Swath;
    c.Class = index % 4;
    SetResolution(o.Model, ClassNames[c.Class]);
    o.Seed = static_cast<std::uint32_t>(draw.Next());
    o.Phase = draw.Int(0, 39);
    // Even on a logarithmic scale from 200 to 1500 rows: half the draws fall below 200 *
    // sqrt(7.5), about 547, so short pictures are well represented.
    o.Rows = static_cast<int>(200 * std::exp(draw.Real(0, std::log(1500.0 / 200))));
    o.Supersample = draw.Int(1, 2);
    // A sea skips the cut and the other disguises but always has noise. Its class still shapes the
    // model and shows in the description, though any detection counts as wrong.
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

// Kind and Repeat->Kind come from the same remainder, so TKind from EnlargedBlocks on and
// TRepeatKind must stay in step. Index 7 gives remainder 2: Checkerboard, value 6, here and value
// 2 there.
TCase DrawRepeat(TDraw& draw, int index) {
    TCase c;
    c.Kind = static_cast<TKind>(EnlargedBlocks + index % RepeatKinds);
    TRepeatOptions& r = c.Repeat.emplace();
    r.Kind = static_cast<TRepeatKind>(index % RepeatKinds);
    r.Seed = static_cast<std::uint32_t>(draw.Next());
    r.Width = static_cast<int>(300 * std::exp(draw.Real(0, std::log(5416.0 / 300))));
    r.Rows = static_cast<int>(200 * std::exp(draw.Real(0, std::log(1500.0 / 200))));
    const int periods[] = {5, 10, 20, 40, 8};
    // The period 8 stands last so that the shorter range, 0 to 3, leaves it to checkerboards
    // alone.
    r.Period = periods[draw.Int(0, r.Kind == TRepeatKind::Checkerboard ? 4 : 3)];
    // At least half the period, rounded up, and less than the whole: 3 or 4 of 5, 4 to 7 of 8.
    r.Kept = draw.Int((r.Period + 1) / 2, r.Period - 1);
    r.PixelKm = std::exp(draw.Real(std::log(0.25), std::log(4.0)));
    if (draw.Chance(0.2)) r.Scene = TSceneKind::Overcast;
    r.Grey = draw.Chance(0.25);
    if (draw.Chance(0.3)) r.Noise = draw.Real(0.5, 3);
    // A plain picture is always coded, at a quality of 5 to 40; the others only sometimes, and
    // more finely.
    if (r.Kind == TRepeatKind::Plain)
        c.JpegQuality = draw.Int(5, 40);
    else if (draw.Chance(0.35))
        c.JpegQuality = draw.Int(60, 92);
    return c;
}

// Call only with c.Repeat set. The buffer is reused, so each piece is copied into s before the
// next is formatted.
std::string DescribeRepeat(const TCase& c) {
    const TRepeatOptions& r = *c.Repeat;
    char text[400];
    std::snprintf(text, sizeof text, "%s, period %d", KindNames[c.Kind], r.Period);
    std::string s = text;
    if (r.Kind == TRepeatKind::ScalerRows) s += ", " + std::to_string(r.Kept) + " kept";
    std::snprintf(text, sizeof text, ", %d x %d, %.2f km, seed %u%s%s", r.Width, r.Rows, r.PixelKm,
                  r.Seed, r.Grey ? ", grey" : "",
                  r.Scene == TSceneKind::Overcast ? ", overcast" : "");
    s += text;
    if (c.JpegQuality) s += ", JPEG " + std::to_string(c.JpegQuality);
    // The comma keeps both the formatting and the appending under the if.
    if (r.Noise > 0) std::snprintf(text, sizeof text, ", noise %.1f", r.Noise), s += text;
    return s;
}

// Gives the settings of a case in one line. The phase shown first is the one Run compares with;
// the drawn one follows in brackets.
std::string Describe(const TCase& c) {
    if (c.Repeat) return DescribeRepeat(c);
    const TSwathOptions& o = c.Swath;
    char text[400];
    // The last column is inclusive: CropLeft 100 and Width 300 print as 100..399. A Width of 0
    // stands for everything from CropLeft to the right edge.
    std::snprintf(text, sizeof text,
                  "%s phase %d (drawn %d), columns %d..%d of %d, %d rows, supersample %d, "
                  "seed %u%s%s%s",
                  ClassNames[c.Class], ShownPhase(o), o.Phase, o.CropLeft,
                  o.CropLeft + (o.Width ? o.Width : o.Model.Columns - o.CropLeft) - 1,
                  o.Model.Columns, o.Rows, o.Supersample, o.Seed, o.Grey ? ", grey" : "",
                  o.Flip ? ", flipped" : "", o.Mirror ? ", mirrored" : "");
    std::string s = text;
    // Takes a double for every value, which is why the integer JPEG quality is printed with %.0f.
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

// None is a miss for swaths but the right answer from Featureless on; Print tells the two apart.
struct TTally {
    int Right = 0, None = 0, Wrong = 0;
    std::vector<std::string> Wrongs;
};

// Runs the cases one by one and gathers their results. Jpeg must be set before a case with a JPEG
// quality is run.
struct TSweep {
    std::filesystem::path Jpeg;  // scratch file of the JPEG round trips
    bool Verbose = false;
    TTally Tallies[KindCount];
    // Time spent in DetectScanPattern alone, without making the pictures.
    double Seconds = 0;

    // The round trip writes the picture to the scratch file and reads it back into the same image,
    // so the detection sees the coding losses. Each trip reuses the one path, so cases cannot run
    // in parallel.
    void Make(const TCase& c, TExtBitmap& image) const {
        if (c.Repeat)
            MakeRepeats(*c.Repeat, image);
        else
            MakeSwath(c.Swath, image);
        if (!c.JpegQuality) return;
        WriteBitmapAsJpeg(image, Jpeg.string(), c.JpegQuality, "",
                          image.PixelFormat() == TPixelFormat::pf8bit);
        ReadJpegIntoBitmap(&image, Jpeg.string(), true, 0);
    }

    void Run(const TCase& c) {
        TExtBitmap image;
        Make(c, image);
        const auto start = std::chrono::steady_clock::now();
        const TScanPattern found = DetectScanPattern(image);
        Seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const bool expected = c.Kind < Featureless;
        // Class and phase must both match exactly: the right class with a phase one off counts as
        // wrong. For kinds that expect none, the test stops at expected, so any class found is
        // wrong too.
        const bool right = expected && found.Class && static_cast<int>(*found.Class) == c.Class &&
                           found.Phase == ShownPhase(c.Swath);
        const std::string line = Describe(c) + ": " + Answer(found);
        TTally& t = Tallies[c.Kind];
        if (!found.Class)
            ++t.None;
        else if (right)
            ++t.Right;
        else
            ++t.Wrong, t.Wrongs.push_back(line);
        // A picture that rightly gives none is also listed as "none", not as "right".
        if (Verbose)
            std::printf("%s %s\n",
                        right          ? "right"
                        : !found.Class ? "none "
                                       : "WRONG",
                        line.c_str());
    }
};

// Expects KindCount tallies, indexed by TKind. A kind without cases prints 0.0 % instead of
// dividing by zero.
void Print(const TTally tallies[]) {
    for (int k = 0; k < KindCount; ++k) {
        const TTally& t = tallies[k];
        const int n = t.Right + t.None + t.Wrong;
        if (k >= Featureless)
            std::printf("%-16s %3d pictures: %3d none (right), %3d found (wrong)\n", KindNames[k],
                        n, t.None, t.Wrong);
        else
            std::printf("%-16s %3d swaths:   %3d right, %3d none (%.1f %%), %3d wrong\n",
                        KindNames[k], n, t.Right, t.None, n ? 100.0 * t.None / n : 0.0, t.Wrong);
        for (const std::string& w : t.Wrongs) std::printf("  wrong: %s\n", w.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The -1 stands for "not given"; it is resolved after all options are read, so --count may
    // come before or after --repeats. A negative --repeats has the same effect.
    int count = 200, repeats = -1;
    std::uint64_t seed = 2024;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        // An option that lacks its value falls through to the usage text. A value that is not a
        // number reads as 0.
        if (!std::strcmp(argv[i], "--count") && i + 1 < argc)
            count = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--repeats") && i + 1 < argc)
            repeats = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc)
            seed = std::strtoull(argv[++i], nullptr, 10);
        else if (!std::strcmp(argv[i], "--verbose"))
            verbose = true;
        else {
            std::fprintf(stderr,
                         "Usage: bowmend-detect-sweep [--count N] [--repeats N] [--seed N] "
                         "[--verbose]\n");
            return 2;
        }
    }
    // The clock's tick count in the name makes it unlikely that two sweeps running at once share a
    // scratch file.
    const auto jpeg =
        std::filesystem::temp_directory_path() /
        ("bowmend-sweep-" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".jpg");
    if (repeats < 0) repeats = count / 2;
    TSweep sweep;
    sweep.Jpeg = jpeg, sweep.Verbose = verbose;
    TDraw draw(seed);
    for (int i = 0; i < count; ++i) sweep.Run(Draw(draw, i));
    // With a generator of its own, the repeats do not depend on how many numbers the swaths used
    // up.
    TDraw drawRepeat(seed ^ 0x5EE9AB1Eu);
    for (int i = 0; i < repeats; ++i) sweep.Run(DrawRepeat(drawRepeat, i));
    // If no case was JPEG-coded there is no file, and remove just returns false.
    std::filesystem::remove(jpeg);
    // Wrong answers are only printed; the exit status stays 0.
    Print(sweep.Tallies);
    // The max avoids a division by zero when both counts are 0.
    std::printf("detection took %.1f ms per picture on average\n",
                1000 * sweep.Seconds / std::max(1, count + repeats));
}
