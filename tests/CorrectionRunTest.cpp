// The band walk of a correction run, and the direct path matching the strip path.

#include <gtest/gtest.h>

#include "BMPBuilder.h"
#include "engine/core/BowTieModel.h"
#include "engine/core/ResultSize.h"
#include "engine/job/CorrectionJob.h"
#include "engine/pictures/CorrectionRun.h"
#include "platform/Exceptions.h"

namespace bowmend {
namespace {

using test::RandomImage;

void ResultFor(const TExtBitmap& source, TExtBitmap& dest) {
    dest.SetBrushColor(clBlack);
    dest.SetSize(source.Width(), source.Height());
}

struct TRun {
    std::vector<std::pair<int, int>> Progress;
    int BusyCalls = 0;
};

// Resolution by the window's list index, -1 for none.
TCorrectionSettings Settings(int resolution, int phase, bool geometry, bool full,
                             bool nearest = false) {
    return {.Resolution = ResolutionAt(resolution),
            .Phase = phase,
            .CorrectGeometry = geometry,
            .Full = full,
            .Nearest = nearest};
}

TRun Correct(const TExtBitmap& source, TExtBitmap& dest, const TCorrectionSettings& settings,
             bool throughStrips, int threads = 2) {
    TRun run;
    TCorrectionHooks hooks = BatchHooks(threads);
    hooks.Progress = [&](int p, int m) { run.Progress.emplace_back(p, m); };
    hooks.Busy = [&](bool) { ++run.BusyCalls; };
    (throughStrips ? RemoveBowTieThroughStrips : RemoveBowTie)(source, dest, settings, hooks);
    return run;
}

bool RowIs(const TExtBitmap& image, int row, std::uint8_t value) {
    const std::uint8_t* p = image.ScanLine(row);
    return std::all_of(p, p + 3 * image.Width(), [&](std::uint8_t b) { return b == value; });
}

TEST(RemoveBowTie, RowsNoBandCovers) {
    struct Case {
        int height, phase;
        std::vector<std::pair<int, int>> black;  // row ranges, both ends included
    } cases[] = {{120, 3, {}},                   // rows 117-119 are filled from row 116
                 {120, 25, {{0, 14}, {95, 119}}},
                 {117, 3, {{77, 116}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " rows, phase " << c.phase);
        TExtBitmap source, dest;
        source.SetBrushColor(RGBColor(200, 150, 100));
        source.SetSize(120, c.height);
        ResultFor(source, dest);
        Correct(source, dest, Settings(0, c.phase, false, true), false);
        for (int row = 0; row < c.height; ++row) {
            bool black = false;
            for (auto [first, last] : c.black) black = black || (row >= first && row <= last);
            EXPECT_EQ(RowIs(dest, row, 0), black) << "row " << row;
        }
    }
}

TEST(RemoveBowTie, PreviewLeavesOuterBandsWhite) {
    TExtBitmap source, dest;
    RandomImage(source, TPixelFormat::pf24bit, 40, 360, 3);
    ResultFor(source, dest);
    Correct(source, dest, Settings(0, 3, false, false), false);
    EXPECT_TRUE(RowIs(dest, 0, 255));  // band k = 0, at v = -3
    EXPECT_TRUE(RowIs(dest, 36, 255));
    EXPECT_FALSE(RowIs(dest, 37, 255));
}

TEST(RemoveBowTie, WithoutBandsTheSourceIsCopied) {
    TExtBitmap source, dest;
    RandomImage(source, TPixelFormat::pf24bit, 130, 120, 4);
    for (int resolution : {4, -1}) {
        ResultFor(source, dest);
        const TRun run = Correct(source, dest, Settings(resolution, 3, true, true), false);
        EXPECT_EQ(dest.Width(), 130);  // no geometry either
        for (int y = 0; y < 120; ++y)
            ASSERT_TRUE(std::equal(source.ScanLine(y), source.ScanLine(y) + 390, dest.ScanLine(y)));
        EXPECT_EQ(run.BusyCalls, 0);
        EXPECT_TRUE(run.Progress.empty());
    }
}

TEST(RemoveBowTie, NarrowAndEmptyImagesAreCopied) {
    for (int width : {0, 1}) {
        TExtBitmap source, dest;
        RandomImage(source, TPixelFormat::pf24bit, width, width == 0 ? 0 : 50, 5);
        ResultFor(source, dest);
        EXPECT_NO_THROW(Correct(source, dest, Settings(0, 3, true, true), false));
        EXPECT_EQ(dest.Width(), width);
        if (width == 1) {
            EXPECT_EQ(dest.Pixel(0, 10), source.Pixel(0, 10));
        }
    }
}

// Four-byte pixels are only shown: they are corrected as the 24-bit colours shown, the
// same way on both sides of the width where the strips go pixel by pixel.
TEST(RemoveBowTie, ThirtyTwoBitSourcesAreCorrectedAsTheirColours) {
    for (const int width : {50, 10900, 10901}) {
        SCOPED_TRACE(width);
        TExtBitmap source, colours, dest, expected;
        RandomImage(source, TPixelFormat::pf32bit, width, 100, 6);
        colours.Assign(source);
        colours.SetPixelFormat(TPixelFormat::pf24bit);
        ResultFor(source, dest);
        ResultFor(source, expected);
        Correct(source, dest, Settings(0, 3, false, true), false);
        Correct(colours, expected, Settings(0, 3, false, true), true);
        for (int y = 0; y < 100; ++y)
            ASSERT_TRUE(
                std::equal(dest.ScanLine(y), dest.ScanLine(y) + 3 * width, expected.ScanLine(y)))
                << "row " << y;
    }
}

// The direct path must give exactly the bytes and progress of the strip path.
TEST(RemoveBowTie, DirectPathMatchesTheStripPath) {
    struct Case {
        TPixelFormat format;
        bool greyPalette;
        int width, height, resolution, phase;
        bool geometry, full;
        bool nearest = false;
    } cases[] = {
        {TPixelFormat::pf24bit, true, 120, 250, 0, 3, false, true},
        {TPixelFormat::pf24bit, true, 121, 250, 0, 0, false, true},
        {TPixelFormat::pf24bit, true, 120, 250, 0, 39, true, true},
        {TPixelFormat::pf24bit, true, 130, 210, 1, 25, false, true},
        {TPixelFormat::pf24bit, true, 677, 120, 2, 3, true, true},
        {TPixelFormat::pf24bit, true, 1354, 45, 1, 4, false, true},
        // Wider than the library takes: the strips go pixel by pixel.
        {TPixelFormat::pf24bit, true, 10950, 85, 0, 3, false, true},
        {TPixelFormat::pf24bit, true, 10901, 23, 3, 1, false, false},
        {TPixelFormat::pf24bit, true, 101, 103, 3, 2, false, true},
        {TPixelFormat::pf24bit, true, 101, 400, 3, 39, false, false},
        {TPixelFormat::pf24bit, true, 120, 2000, 0, 3, false, false},
        {TPixelFormat::pf8bit, true, 120, 250, 0, 3, true, true},
        {TPixelFormat::pf8bit, false, 121, 230, 2, 7, false, true},
        {TPixelFormat::pf8bit, true, 2, 60, 3, 0, false, true},
        {TPixelFormat::pf24bit, true, 120, 250, 0, 3, true, true, true},
        {TPixelFormat::pf24bit, true, 10950, 85, 0, 3, false, true, true},
        {TPixelFormat::pf24bit, true, 101, 400, 3, 39, false, false, true},
        {TPixelFormat::pf8bit, false, 121, 230, 2, 7, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << BitsPerPixel(c.format) << " bits, " << c.width << " x " << c.height
                     << ", class " << c.resolution << ", phase " << c.phase << ", geometry "
                     << c.geometry << ", full " << c.full << ", nearest " << c.nearest);
        TExtBitmap source, strips, direct;
        RandomImage(source, c.format, c.width, c.height, c.width * 7 + c.phase);
        if (!c.greyPalette) source.SetPalette(test::TestPalette(256));
        ResultFor(source, strips);
        ResultFor(source, direct);
        const TCorrectionSettings settings =
            Settings(c.resolution, c.phase, c.geometry, c.full, c.nearest);
        const TRun viaStrips = Correct(source, strips, settings, true);
        const TRun viaDirect = Correct(source, direct, settings, false);
        ASSERT_EQ(direct.Width(), strips.Width());
        for (int y = 0; y < c.height; ++y)
            ASSERT_TRUE(std::equal(strips.ScanLine(y), strips.ScanLine(y) + 3 * strips.Width(),
                                   direct.ScanLine(y)))
                << "row " << y;
        EXPECT_EQ(viaDirect.Progress, viaStrips.Progress);
        EXPECT_EQ(viaDirect.Progress.back().first, 0);
    }
}

// Narrow images, where the vector kernels' chunks meet the ends of short runs: every
// width from 1 to 65 columns, grey and colour, blended and nearest, on one thread and
// two, with the class, phase and Geometry going round.
TEST(RemoveBowTie, DirectPathMatchesTheStripPathAtEveryNarrowWidth) {
    for (int width = 1; width <= 65; ++width)
        for (TPixelFormat format : {TPixelFormat::pf24bit, TPixelFormat::pf8bit})
            for (bool nearest : {false, true}) {
                const int resolution = width % 4, phase = (width * 7) % 40, threads = 1 + width % 2;
                const bool geometry = width % 3 == 0;
                SCOPED_TRACE(testing::Message()
                             << BitsPerPixel(format) << " bits, " << width << " wide, class "
                             << resolution << ", phase " << phase << ", geometry " << geometry
                             << ", nearest " << nearest << ", " << threads << " threads");
                TExtBitmap source, strips, direct;
                RandomImage(source, format, width, 97, width * 31 + nearest);
                ResultFor(source, strips);
                ResultFor(source, direct);
                const TCorrectionSettings settings =
                    Settings(resolution, phase, geometry, true, nearest);
                Correct(source, strips, settings, true, threads);
                Correct(source, direct, settings, false, threads);
                ASSERT_EQ(direct.Width(), strips.Width());
                for (int y = 0; y < source.Height(); ++y)
                    ASSERT_TRUE(std::equal(strips.ScanLine(y),
                                           strips.ScanLine(y) + 3 * strips.Width(),
                                           direct.ScanLine(y)))
                        << "row " << y;
            }
}

// Every pixel a band covers is the source pixel of the nearer of its two rows, also
// where the strips go pixel by pixel.
TEST(RemoveBowTie, NearestCopiesTheNearerSourceRow) {
    for (const int width : {121, 10901}) {
        SCOPED_TRACE(width);
        TExtBitmap source, dest;
        RandomImage(source, TPixelFormat::pf24bit, width, 47, 12);
        ResultFor(source, dest);
        const int s = 10, phase = 3;
        Correct(source, dest, Settings(2, phase, false, true, true), false);
        // A band is treated where it begins at most half a scan above the image and the
        // row below it lies inside.
        for (int v = -phase; v + s < 47; v += s) {
            if (v < -s / 2) continue;
            for (int i = std::max(0, -v); i < s; ++i)
                for (int c = 0; c < width; ++c) {
                    const int row = v + static_cast<int>(NearerRow(BowTieRow(width, s, i, c)));
                    if (row < 0) continue;  // the white above the image
                    ASSERT_EQ(dest.Pixel(c, v + i), source.Pixel(c, row))
                        << "band " << v << ", row " << i << ", column " << c;
                }
        }
    }
}

TEST(RemoveBowTie, ProgressCountsBandsThenRows) {
    TExtBitmap source, dest;
    RandomImage(source, TPixelFormat::pf24bit, 120, 250, 9);
    ResultFor(source, dest);
    const TRun run = Correct(source, dest, Settings(0, 3, true, true), false);
    std::vector<std::pair<int, int>> expected = {{0, 8}};  // (250 + 39) / 40 + 1 bands
    for (int k = 0; k <= 8; ++k) expected.emplace_back(k, 8);
    for (int r = 0; r < 250; r += 100) expected.emplace_back(r, 249);
    expected.emplace_back(0, 249);
    EXPECT_EQ(run.Progress, expected);
}

// The result is 24-bit whatever the source, and Geometry widens it: both must stay under
// the cap of pictures, refused before anything is allocated.
TEST(CorrectImage, ResultsPastTheCapAreRefused) {
    const struct {
        TResolution Class;
        bool Geometry;
        int Width, Height;
        bool Refused;
    } cases[] = {
        {TResolution::Class250m, false, 30000, 23000, false},
        {TResolution::Class250m, false, 30000, 24000, true},  // 8-bit source fits, result not
        {TResolution::Class250m, false, 5416, 80000, false},
        {TResolution::Class250m, true, 5416, 80000, true},  // only the 9320-wide rows pass it
    };
    for (const auto& c : cases) {
        const TCorrectionSettings settings{.Resolution = c.Class, .CorrectGeometry = c.Geometry};
        if (c.Refused)
            EXPECT_THROW(CheckResultSizes(settings, c.Width, c.Height), EInvalidGraphic)
                << c.Width << " x " << c.Height;
        else
            EXPECT_NO_THROW(CheckResultSizes(settings, c.Width, c.Height))
                << c.Width << " x " << c.Height;
    }
}

}  // namespace
}  // namespace bowmend
