// The scan pattern found in generated swaths: every class and several phases, and the
// disguises real files bring. Each case names what a simpler detector makes of it.

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <vector>

#include "TestFiles.h"
#include "engine/detect/GatheredRows.h"
#include "engine/detect/ScanDetection.h"
#include "engine/job/FileRules.h"
#include "engine/job/ImageFiles.h"
#include "engine/job/InputReading.h"
#include "platform/Exceptions.h"
#include "raster/image/ExtBitmap.h"
#include "raster/jpeg/JPEG_IO.h"
#include "tools/Repeats.h"
#include "tools/Swath.h"

namespace bowmend {
namespace {

using tools::TRepeatKind;
using tools::TSceneKind;
using tools::TSwathOptions;

// Filled by position, so a new field belongs at the end: {"", "1km", 240, 8} is no fault text, 240
// rows and phase 8 with the defaults after it, and an entry that needs JpegQuality must write out
// every field before it.
struct TCase {
    const char* Fault;  // what a simpler detector answers
    const char* Resolution;
    int Rows, Phase;
    int CropLeft = 0, Width = 0;
    bool Grey = false, Flip = false, Mirror = false;
    double Striping = 0;
    // Not part of the swath's options: Options() leaves it out, and the test hands it to Swath()
    // itself. 0 means no JPEG.
    int JpegQuality = 0;
    TSceneKind Scene = TSceneKind::Ground;
    double Night = 0;
};

// Turns a case into generator options. The fixed seed gives a case the same random scene from run
// to run, so a failure can be repeated.
TSwathOptions Options(const TCase& c) {
    TSwathOptions o;
    tools::SetResolution(o.Model, c.Resolution);
    o.Rows = c.Rows;
    o.Phase = c.Phase;
    o.Supersample = 1;
    o.Seed = 7;
    o.CropLeft = c.CropLeft;
    o.Width = c.Width;
    o.Grey = c.Grey;
    o.Flip = c.Flip;
    o.Mirror = c.Mirror;
    o.Striping = c.Striping;
    o.Scene = c.Scene;
    o.Night = c.Night;
    return o;
}

// Through a JPEG file and back, as a JPEG input reaches the detection.
void JpegRoundTrip(TExtBitmap& image, int quality) {
    const test::TTempDir dir;
    const std::string file = dir.File("swath.jpg");
    // ASSERT needs a function that returns void, so the picture is replaced through the reference
    // instead of being returned.
    ASSERT_TRUE(WriteBitmapAsJpeg(image, file, quality, "", false));
    ASSERT_TRUE(ReadJpegIntoBitmap(&image, file, true, 0));
}

TExtBitmap Swath(const TSwathOptions& options, int jpegQuality = 0) {
    TExtBitmap image;
    tools::MakeSwath(options, image);
    if (jpegQuality) JpegRoundTrip(image, jpegQuality);
    return image;
}

// The name must be one that ResolutionNamed knows, as its answer is dereferenced without a check.
TResolution ClassNamed(const char* resolution) { return *ResolutionNamed(resolution); }

const TCase Found[] = {
    {"a 40-row cycle also repeats every 20, 10 and 5 rows: the finest period that fits "
     "says 2km",
     "250m", 200, 17},
    {"20-row scans fill the 40-row fold twice: the longest period that fits says 250m", "500m", 240,
     9, 0, 0, true},
    {"where neighbouring 2 km scans meet edge to edge the boundary jump sinks instead of "
     "rising: the largest folded row difference is no boundary",
     "2km", 300, 4},
    {"JPEG block edges every 8 rows, and 40 is a multiple of 8: folded row differences peak "
     "at a block edge",
     "1km", 300, 5, 0, 0, false, false, false, 0, 75},
    {"flipped upside down: the phase counts from the other end", "500m", 333, 6, 0, 0, false, true},
    {"mirrored, a narrow strip of the swath edge: no centre columns to compare with", "250m", 160,
     30, 4516, 900, false, false, true},
    {"detector rows that differ every 10 rows: striping repeats like 1 km scans", "250m", 200, 25,
     0, 2000, false, false, false, 0.02},
    {"overcast and through JPEG: the boundary rows alone are too faint to tell, none", "500m", 280,
     5, 0, 0, false, false, false, 0, 75, TSceneKind::Overcast},
};

// The row jumps alone tell nothing here; the overlap shows at one phase only.
const TCase FoundByOverlap[] = {
    {"overcast 2 km scans: the boundary rows are too faint to tell, none", "2km", 320, 1, 0, 0,
     false, false, false, 0, 0, TSceneKind::Overcast},
    {"the night side of a short swath: too few rows of ground for the row jumps, none", "500m", 240,
     1, 0, 0, false, false, false, 0, 0, TSceneKind::Ground, 0.5},
};

TEST(DetectScanPattern, ClassAndPhaseOfGeneratedSwaths) {
    // Both tables must pass the full detection. They are kept apart because the test of a known
    // class takes only the overlap cases from them.
    std::vector<TCase> cases(std::begin(Found), std::end(Found));
    cases.insert(cases.end(), std::begin(FoundByOverlap), std::end(FoundByOverlap));
    for (const TCase& c : cases) {
        const TSwathOptions options = Options(c);
        const TScanPattern found = DetectScanPattern(Swath(options, c.JpegQuality));
        ASSERT_TRUE(found.Class.has_value()) << c.Fault;
        EXPECT_EQ(*found.Class, ClassNamed(c.Resolution)) << c.Fault;
        // The phase expected is the one seen in the finished picture, not c.Phase: turning the
        // picture upside down moves the scan boundaries relative to row 0.
        EXPECT_EQ(found.Phase, tools::ShownPhase(options)) << c.Fault;
        // 0.5 is the border on both sides: a pattern that is named has at least this confidence,
        // and the tests for none ask for less.
        EXPECT_GE(found.Confidence, 0.5) << c.Fault;
        EXPECT_LE(found.Confidence, 1.0) << c.Fault;
    }
}

// Sea without a feature, only sensor noise: weighing each cycle by the image's own noise
// promotes the noise to a pattern.
TEST(DetectScanPattern, FeaturelessSeaGivesNone) {
    struct Case {
        const char* Resolution;
        double Noise;
        int JpegQuality;
    } cases[] = {{"1km", 2, 0}, {"2km", 1, 75}, {"500m", 0.5, 60}};
    for (const Case& c : cases) {
        TSwathOptions options;
        tools::SetResolution(options.Model, c.Resolution);
        options.Rows = 300;
        options.Supersample = 1;
        options.Seed = 2;
        options.Scene = TSceneKind::Sea;
        options.Noise = c.Noise;
        const TScanPattern found = DetectScanPattern(Swath(options, c.JpegQuality));
        EXPECT_FALSE(found.Class.has_value()) << c.Resolution << ", noise " << c.Noise;
        // Without a class the phase is a plain 0, so only Class tells a missing pattern from a
        // true phase of 0.
        EXPECT_EQ(found.Phase, 0);
        EXPECT_LT(found.Confidence, 0.5) << c.Resolution << ", noise " << c.Noise;
    }
}

// Rows that repeat the same way at every column, as no scanner makes them: a bow-tie's
// overlap grows from the swath centre towards either edge.
struct TRepeatCase {
    const char* Fault;  // what a detector that only looks down the rows answers
    TRepeatKind Kind;
    // Kept is set only for ScalerRows: Period 10 with Kept 9 is the scaling by 10/9, where 9 rows
    // become 10 and one of them repeats the row above.
    int Period, Kept;
    double PixelKm;
    int Rows;
    int JpegQuality = 0;
    int Width = 480;
};

// In the fourth entry the numbers after the kind read: squares of 40, nothing kept, 3 km pixels,
// 480 rows, no JPEG, 600 columns. The 0 for JPEG is there only to reach Width.
const TRepeatCase Repeats[] = {
    {"pixels enlarged to squares of 5: a jump every 5 rows says 2km phase 0",
     TRepeatKind::EnlargedBlocks, 5, 0, 1, 320},
    {"squares of 10: 1km phase 0", TRepeatKind::EnlargedBlocks, 10, 0, 1, 320},
    {"squares of 20: 500m phase 0", TRepeatKind::EnlargedBlocks, 20, 0, 1, 320},
    {"squares of 40: 250m phase 0", TRepeatKind::EnlargedBlocks, 40, 0, 3, 480, 0, 600},
    {"every row 10 times, the columns as they were: 1km phase 0", TRepeatKind::EnlargedRows, 10, 0,
     1, 320},
    {"every row 40 times: 250m phase 0", TRepeatKind::EnlargedRows, 40, 0, 1, 320},
    {"every row 20 times, through JPEG: 500m phase 0", TRepeatKind::EnlargedRows, 20, 0, 1, 320,
     75},
    {"a checkerboard of 10-pixel squares: 1km phase 0 with full confidence",
     TRepeatKind::Checkerboard, 10, 0, 1, 320},
    {"a checkerboard of 40-pixel squares: 250m phase 0", TRepeatKind::Checkerboard, 40, 0, 1, 320},
    {"scaled by 10/9 to the nearest pixel: the one row in 10 that repeats the row above sinks "
     "like scans meeting edge to edge, 1km phase 9",
     TRepeatKind::ScalerRows, 10, 9, 1, 320},
    {"scaled by 5/4: 2km phase 4", TRepeatKind::ScalerRows, 5, 4, 1, 320},
    {"JPEG at quality 10: block edges every 8 rows, and 40 rows are 5 blocks", TRepeatKind::Plain,
     8, 0, 0.5, 320, 10},
};

TExtBitmap RepeatPicture(const TRepeatCase& c) {
    tools::TRepeatOptions o;
    o.Kind = c.Kind;
    o.Width = c.Width;
    o.Rows = c.Rows;
    o.Period = c.Period;
    o.Kept = c.Kept;
    o.PixelKm = c.PixelKm;
    o.Seed = 3;
    TExtBitmap image;
    tools::MakeRepeats(o, image);
    if (c.JpegQuality) JpegRoundTrip(image, c.JpegQuality);
    return image;
}

// Gives the class whose scan is this many rows tall, so 10 gives 1km, or nothing where no class
// fits; the caller then skips its second check.
std::optional<TResolution> ClassWithHeight(int rows) {
    for (int c = 0; c < ResolutionCount; ++c)
        if (ScanHeight(ResolutionAt(c)) == rows) return ResolutionAt(c);
    return std::nullopt;
}

TEST(DetectScanPattern, RepeatsTheSameAtEveryColumnGiveNone) {
    // EXPECT and not ASSERT, as nothing later in the round needs the result: one run shows every
    // picture that fools the detection.
    for (const TRepeatCase& c : Repeats) {
        const TExtBitmap image = RepeatPicture(c);
        const TScanPattern found = DetectScanPattern(image);
        EXPECT_FALSE(found.Class.has_value()) << c.Fault;
        EXPECT_LT(found.Confidence, 0.5) << c.Fault;
        // Nor does a class given for it make its period a phase.
        if (const auto known = ClassWithHeight(c.Period)) {
            // With the class given, the detection no longer has to choose a period, so this asks
            // about the phase alone. Squares of 20 are tried as 500m.
            EXPECT_FALSE(DetectPhase(image, *known).Phase.has_value()) << c.Fault;
        }
    }
}

TEST(DetectScanPattern, ImagesTooSmallToTellGiveNone) {
    struct Case {
        int Width, Height;
        TPixelFormat Format;
    } cases[] = {{0, 0, TPixelFormat::pf24bit},    {1, 1, TPixelFormat::pf8bit},
                 {1, 500, TPixelFormat::pf24bit},  {3000, 2, TPixelFormat::pf24bit},
                 {1354, 39, TPixelFormat::pf8bit}, {1354, 100, TPixelFormat::pf32bit}};
    // Only size and format are set, no pixels are drawn. The confidence must be exactly 0 here,
    // not merely below 0.5 as for noise; 1354 x 39 is one row short of a 40-row 250m scan.
    for (const Case& c : cases) {
        TExtBitmap image;
        image.Allocate(c.Width, c.Height, c.Format);
        const TScanPattern found = DetectScanPattern(image);
        EXPECT_FALSE(found.Class.has_value()) << c.Width << " x " << c.Height;
        EXPECT_EQ(found.Confidence, 0) << c.Width << " x " << c.Height;
    }
}

TEST(DetectScanPattern, ReadsTheColourBytesOf32BitImages) {
    TExtBitmap image = Swath(Options({"", "1km", 240, 8}));
    // Adds a fourth byte to each pixel. Read in steps of three bytes, column 10 would begin at
    // byte 30, which lies in column 7, instead of byte 40.
    image.SetPixelFormat(TPixelFormat::pf32bit);
    const TScanPattern found = DetectScanPattern(image);
    ASSERT_TRUE(found.Class.has_value());
    EXPECT_EQ(*found.Class, TResolution::Class1km);
    EXPECT_EQ(found.Phase, 8);
}

TEST(DetectPhase, PhaseOfAKnownClass) {
    std::vector<TCase> cases(std::begin(FoundByOverlap), std::end(FoundByOverlap));
    // Added because neither overlap case is flipped, and the phase of a known class must count
    // from the shown top too.
    cases.push_back({"flipped upside down", "500m", 300, 13, 0, 0, false, true});
    for (const TCase& c : cases) {
        const TSwathOptions options = Options(c);
        const TPhaseFinding found = DetectPhase(Swath(options), ClassNamed(c.Resolution));
        ASSERT_TRUE(found.Phase.has_value()) << c.Fault;
        EXPECT_EQ(*found.Phase, tools::ShownPhase(options)) << c.Fault;
        EXPECT_GE(found.Confidence, 0.5) << c.Fault;
    }
}

TEST(DetectPhase, FeaturelessSeaGivesNone) {
    TSwathOptions options;
    tools::SetResolution(options.Model, "1km");
    options.Rows = 300;
    options.Supersample = 1;
    options.Scene = TSceneKind::Sea;
    options.Noise = 2;
    const TPhaseFinding found = DetectPhase(Swath(options), TResolution::Class1km);
    EXPECT_FALSE(found.Phase.has_value());
    EXPECT_LT(found.Confidence, 0.5);
}

TEST(DetectPhase, ClassesWithoutScansAreRefused) {
    // A swath with scans of its own, so that the class asked for is what gets refused and not an
    // unusable picture.
    const TExtBitmap image = Swath(Options({"", "2km", 100, 0}));
    EXPECT_THROW(DetectPhase(image, TResolution::Class4km), Exception);
}

// A file read once row by row, keeping only the rows the detection reads, is judged as
// the whole image is: a swath tall enough for the detection to read it in windows.
TEST(DetectScanPattern, RowsKeptFromAFileGiveTheWholeImagesAnswer) {
    TExtBitmap image = Swath(Options({"", "1km", 2600, 7}));
    test::TTempDir dir;
    for (const char* name : {"tall.bmp", "tall.jpg"}) {
        const std::string path = dir.File(name);
        // Both answers below come from this written file, not from image, so the losses of JPEG
        // reach them alike.
        WriteResultImage(image, path, IsBmpFile(path) ? TImageKind::Bmp : TImageKind::Jpeg);
        TPlan plan = PlanFile(path, {});
        TInputImage whole;
        ReadInput(plan, whole);
        const TGatheredRows kept(*OpenPictureRows(plan));
        const std::vector<TRowSpan> spans = DetectionRows(kept.Height());
        // With a single span there would be no gap between windows, and the next check would test
        // nothing.
        ASSERT_GT(spans.size(), 1u);
        // The row just after the first window was not kept, which shows that rows were really
        // dropped and not all held.
        EXPECT_EQ(kept.Row(spans[0].Last + 1), nullptr) << name;
        const TScanPattern a = DetectScanPattern(whole.Image), b = DetectScanPattern(kept);
        ASSERT_TRUE(b.Class.has_value()) << name;
        EXPECT_EQ(b.Class, a.Class) << name;
        EXPECT_EQ(b.Phase, a.Phase) << name;
        // Equal to the last bit: the same rows must go through the same arithmetic wherever they
        // were stored.
        EXPECT_EQ(b.Confidence, a.Confidence) << name;
        // Agreement is not enough, as both could be wrong alike; 7 is the phase the swath was made
        // with.
        EXPECT_EQ(b.Phase, 7) << name;
    }
}

}  // namespace
}  // namespace bowmend
