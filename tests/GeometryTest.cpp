// The along-scan geometry: the column table and the row resampling.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "BMPBuilder.h"
#include "engine/core/ExactWeights.h"
#include "engine/pictures/Geometry.h"
#include "engine/pictures/ResampleKernel.h"

namespace bowmend {
namespace {

TEST(ColumnTable, WidthsAndOutermostPositions) {
    struct Case {
        int resolution, width;
        std::size_t columns;
        // NAN marks a case whose outermost positions are not checked, only its column count and
        // its symmetry.
        float first, last;
    } cases[] = {{0, 5416, 9320, 0.42f, 5414.58f}, {0, 8192, 11384, NAN, NAN},
                 {1, 2708, 4662, NAN, NAN},        {2, 1354, 2332, 0.35f, 1352.65f},
                 {3, 677, 1166, NAN, NAN},         {3, 5416, 1166, NAN, NAN}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.resolution << ", width " << c.width);
        const std::vector<float> table = ColumnTable(ResolutionAt(c.resolution), c.width);
        ASSERT_EQ(table.size(), c.columns);
        if (!std::isnan(c.first)) {
            EXPECT_NEAR(table.front(), c.first, 0.01);
            EXPECT_NEAR(table.back(), c.last, 0.01);
        }
        // Mirrored entries add up to one constant. For width 5416 hw is 2708 and the sum 5415, as
        // in 0.42 + 5414.58. An odd width rounds up: 677 gives hw 339 and the sum 677, so the
        // table is centred on 338.5 and not on the middle pixel, 338.
        const int hw = (c.width + 1) / 2;
        for (std::size_t j = 0; j < table.size(); ++j)
            ASSERT_NEAR(table[j] + table[table.size() - 1 - j], 2 * hw - 1, 1e-3) << j;
    }
    const std::vector<float> table = ColumnTable(ResolutionAt(0), 5416);
    // The two middle entries of the 9320 fall on the two middle pixels of the row.
    EXPECT_NEAR(table[4659], 2707.0, 0.01);
    EXPECT_NEAR(table[4660], 2708.0, 0.01);
    // Class 4 has no table, which is why CorrectGeometry below leaves such an image as it is.
    EXPECT_TRUE(ColumnTable(ResolutionAt(4), 5416).empty());
    // A much wider image than its class: the first position falls below 0.
    EXPECT_LT(ColumnTable(ResolutionAt(2), 5416).front(), 0.0f);
}

// The blend as written: extended precision, truncated, held to 0..255; or the nearer
// pixel, the left one at exactly half way.
std::uint8_t Reference(std::uint8_t s0, std::uint8_t s1, float position, bool nearest = false) {
    // The weight is taken from the position as truncated towards zero, not from the clamped pixel
    // index. Position -0.75 therefore has the weight -0.75 and the blend runs past its two pixels:
    // 200 and 10 give 1.75 * 200 - 0.75 * 10 = 342.5, held to 255.
    const long double whole = std::trunc(position);
    const long double w = static_cast<float>(position - static_cast<float>(whole));
    // A negative weight is never above one half, so positions below 0 take the left pixel.
    if (nearest) return w > 0.5L ? s1 : s0;
    const long double v = (1 - w) * s0 + w * s1;
    return static_cast<std::uint8_t>(std::trunc(std::clamp<long double>(v, 0, 255)));
}

TEST(ResampleColumns, MatchesTheExtendedBlend) {
    for (const bool nearest : {false, true})
        for (TPixelFormat format : {TPixelFormat::pf8bit, TPixelFormat::pf24bit}) {
            SCOPED_TRACE(testing::Message() << "nearest " << nearest);
            TExtBitmap image;
            test::RandomImage(image, format, 50, 3, 11);
            const int bytes = format == TPixelFormat::pf8bit ? 1 : 3;
            TExtBitmap before;
            // The resample replaces the image with its result, so the source pixels are kept aside
            // for the reference.
            before.Assign(image);
            // Positions on both sides of the row's ends, on whole pixels, at exact halves and just
            // beside whole numbers. They are not in ascending order, so the resample may not count
            // on that.
            std::vector<float> positions = {-0.75f, -0.3f,    0.0f,  0.5f,  0.4200439f,
                                            1e-9f,  3.99999f, 48.0f, 48.5f, 49.0f,
                                            49.75f, 60.25f,   25.1f};
            ResampleColumns(image, positions, {}, 1, nearest);
            ASSERT_EQ(image.Width(), static_cast<int>(positions.size()));
            ASSERT_EQ(image.Height(), 3);
            for (int y = 0; y < 3; ++y)
                for (std::size_t k = 0; k < positions.size(); ++k) {
                    // Held to 48 so that the right neighbour, 49, is still in the row of 50. The
                    // weight is not held with it: position 49.75 blends pixels 48 and 49 by 0.75,
                    // and 60.25 blends the same two by 0.25.
                    const int idx = std::clamp(static_cast<int>(std::trunc(positions[k])), 0, 48);
                    for (int j = 0; j < bytes; ++j) {
                        const std::uint8_t s0 = before.ScanLine(y)[idx * bytes + j];
                        const std::uint8_t s1 = before.ScanLine(y)[(idx + 1) * bytes + j];
                        ASSERT_EQ(image.ScanLine(y)[k * bytes + j],
                                  Reference(s0, s1, positions[k], nearest))
                            << "position " << positions[k] << ", byte " << j;
                    }
                }
        }
}

TEST(ResampleColumns, RealTablesMatchTheExtendedBlend) {
    // Every class's table over its own width and a much wider image, where positions
    // fall below 0: the vector and scalar paths must both give the reference bytes.
    struct Case {
        int resolution, width;
        bool nearest = false;
    } cases[] = {{0, 5416}, {1, 2708}, {2, 1354},       {3, 677},
                 {2, 5416}, {3, 1355}, {0, 5416, true}, {2, 5416, true}};
    for (const Case& c : cases) {
        TExtBitmap image;
        test::RandomImage(image, TPixelFormat::pf24bit, c.width, 2, c.width);
        TExtBitmap before;
        before.Assign(image);
        const std::vector<float> positions = ColumnTable(ResolutionAt(c.resolution), c.width);
        ResampleColumns(image, positions, {}, 2, c.nearest);
        for (int y = 0; y < 2; ++y)
            for (std::size_t k = 0; k < positions.size(); ++k) {
                // The same clamp for any width: the last index that still has a right neighbour is
                // width - 2.
                const int idx =
                    std::clamp(static_cast<int>(std::trunc(positions[k])), 0, c.width - 2);
                for (int j = 0; j < 3; ++j)
                    ASSERT_EQ(
                        image.ScanLine(y)[3 * k + j],
                        Reference(before.ScanLine(y)[3 * idx + j],
                                  before.ScanLine(y)[3 * idx + 3 + j], positions[k], c.nearest))
                        << "class " << c.resolution << ", width " << c.width << ", column " << k;
            }
    }
}

// Each vector kernel on its own, since the resample runs only the widest one here.
// Weights of exactly 0 and 1 take the nearer pixel whole.
TEST(ResampleKernel, EveryKernelMatchesTheExtendedBlendWhereItTakesAColumn) {
    for (const int group : TResampleKernel::GroupSizes())
        for (const bool nearest : {false, true})
            for (auto [resolution, width] : {std::pair{0, 5416}, {1, 2708}, {3, 677}}) {
                SCOPED_TRACE(testing::Message() << group << " pixels a group, class " << resolution
                                                << ", width " << width << ", nearest " << nearest);
                TExtBitmap image;
                // The group size is part of the seed, so each kernel gets pixels of its own.
                test::RandomImage(image, TPixelFormat::pf24bit, width, 1, width + group);
                const std::uint8_t* row = image.ScanLine(0);
                const std::vector<float> positions = ColumnTable(ResolutionAt(resolution), width);
                std::vector<std::uint32_t> offsets;
                std::vector<std::int32_t> scaled;
                for (float p : positions) {
                    // Offsets count bytes, three to a pixel, and point at the left pixel of the
                    // pair. The right one starts 3 bytes on.
                    offsets.push_back(3 *
                                      std::clamp(static_cast<int>(std::trunc(p)), 0, width - 2));
                    const float w = p - std::trunc(p);
                    // For the nearer pixel the same blend is used with its weight first made 0 or
                    // 1, so the kernel needs no second mode.
                    scaled.push_back(ScaledWeight(nearest ? NearerWeight(w) : w));
                }
                const TResampleKernel kernel(offsets, scaled, 3 * std::size_t(width),
                                             3 * positions.size(), group);
                std::vector<std::uint8_t> out(3 * positions.size());
                kernel.Run(row, out.data());
                std::vector<bool> taken(positions.size(), true);
                // Columns the kernel leaves to others are not compared, since their bytes in out
                // are still the zeros it was filled with.
                for (std::size_t k : kernel.LeftOut()) taken[k] = false;
                // Without this a kernel that left out every column would pass, as nothing would be
                // compared.
                EXPECT_GT(std::count(taken.begin(), taken.end(), true), 0.9 * positions.size());
                for (std::size_t k = 0; k < positions.size(); ++k)
                    for (int j = 0; taken[k] && j < 3; ++j)
                        ASSERT_EQ(out[3 * k + j],
                                  Reference(row[offsets[k] + j], row[offsets[k] + 3 + j],
                                            positions[k], nearest))
                            << "column " << k;
            }
}

// Each case fails on one count: 32-bit pixels, a single column with no neighbour to blend with, no
// pixels at all, or a class without a table. An unchanged width shows that no resampling took
// place.
TEST(CorrectGeometry, LeavesOtherImagesAlone) {
    struct Case {
        TPixelFormat format;
        int width, resolution;
    } cases[] = {{TPixelFormat::pf32bit, 100, 0},
                 {TPixelFormat::pf24bit, 1, 0},
                 {TPixelFormat::pf24bit, 0, 0},
                 {TPixelFormat::pf24bit, 100, 4}};
    for (const Case& c : cases) {
        TExtBitmap image;
        image.SetPixelFormat(c.format);
        image.SetSize(c.width, c.width == 0 ? 0 : 4);
        CorrectGeometry(image, ResolutionAt(c.resolution), {});
        EXPECT_EQ(image.Width(), c.width);
    }
}

TEST(CorrectGeometry, SymmetricAboutTheCentreAndHeightKept) {
    // A picture symmetric about its centre stays symmetric.
    for (int width : {1354}) {
        TExtBitmap image;
        image.SetPixelFormat(TPixelFormat::pf8bit);
        image.SetSize(width, 2);
        // Equal values at equal distances from both edges: columns 300 and 1053 both hold 300 %
        // 256 = 44.
        for (int x = 0; x < width; ++x)
            image.ScanLine(0)[x] = image.ScanLine(1)[x] =
                static_cast<std::uint8_t>(std::min(x, width - 1 - x) % 256);
        std::vector<std::pair<int, int>> progress;
        CorrectGeometry(image, TResolution::Class1km,
                        [&](int p, int m) { progress.emplace_back(p, m); });
        ASSERT_EQ(image.Width(), 2332);
        EXPECT_EQ(image.Height(), 2);
        // Progress is expected exactly once, as 0 of 1.
        EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 1}}));
        // The 2332 columns make 1166 mirrored pairs. The two of a pair swap their weights, and as
        // the blend is truncated, rounding can part them by one level, hence the tolerance of 1.
        for (int k = 0; k < 1166; ++k)
            EXPECT_NEAR(image.ScanLine(0)[k], image.ScanLine(0)[2331 - k], 1) << k;
    }
}

}  // namespace
}  // namespace bowmend
