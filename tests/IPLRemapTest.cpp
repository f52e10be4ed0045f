// iplRemap against a brute-force long-double model of the same sampling rule.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>

#include "platform/IPL.h"

namespace bowmend {
namespace {

struct TIplDeleter {
    // Frees header and pixels in one call, so a test that stops at a failed ASSERT leaks neither.
    void operator()(TIplImage* image) const { iplDeallocate(image, IplFreeAll); }
};
using TIplPtr = std::unique_ptr<TIplImage, TIplDeleter>;

// The header is created without pixels, so iplAllocateImage must run before the filling. The
// generator is taken by reference and moves on with each image, which makes the contents depend on
// the order of calls.
TIplPtr MakeImage(int channels, int width, int height, std::mt19937& random) {
    TIplPtr image(iplCreateImageHeader(channels, 0, IplDepth8U, channels == 1 ? "GRAY" : "RGB",
                                       channels == 1 ? "GRAY" : "BGR", 0, 0, 8, width, height,
                                       nullptr, nullptr, nullptr, nullptr));
    iplAllocateImage(image.get(), 0, 0);
    // Runs over ImageSize, so any padding at the row ends gets random bytes as well.
    for (std::size_t i = 0; i < image->ImageSize; ++i)
        image->ImageData[i] = static_cast<std::uint8_t>(random());
    return image;
}

// Channels are interleaved: in a 3-channel image, channel 1 of pixel 2 is byte 2 * 3 + 1 = 7 of
// its row.
std::uint8_t Sample(const TIplImage& image, int x, int y, int k) {
    return image.ImageData[image.WidthStep * y + x * image.Channels + k];
}

// The rule, written plainly: blend rows in long double, then columns, round to even.
std::uint8_t Model(const TIplImage& src, float x, float y, int k, std::uint8_t before) {
    // The test is written as the negation of being inside because comparisons with NaN are false:
    // a NaN position thus counts as outside and keeps the earlier value. Both the first and the
    // last row and column are inside.
    if (!(x >= 0 && x <= src.Width - 1 && y >= 0 && y <= src.Height - 1)) return before;
    const int xt = static_cast<int>(x), yt = static_cast<int>(y);
    // Truncation equals rounding down here, as x and y are not negative. The weights are narrowed
    // to float before the blend, so the extra precision applies to the blending and not to the
    // positions.
    const long double wx = static_cast<float>(x - xt), wy = static_cast<float>(y - yt);
    auto column = [&](int c) -> long double {
        const long double p0 = Sample(src, c, yt, k);
        // A zero weight must not read the next row: at y = Height - 1 there is none. The blend
        // across columns below guards the last column in the same way.
        return wy == 0 ? p0 : p0 + wy * (Sample(src, c, yt + 1, k) - p0);
    };
    const long double q0 = column(xt);
    const long double q = wx == 0 ? q0 : q0 + wx * (column(xt + 1) - q0);
    // Under the default rounding mode nearbyintl takes ties to the even neighbour: 2.5 becomes 2
    // and 3.5 becomes 4.
    return static_cast<std::uint8_t>(std::nearbyintl(q));
}

// Row positions that matter: whole rows, the last row, halves that tie, the sentinel,
// just outside, NaN, and random fractions.
float RowPosition(std::mt19937& random, int height) {
    std::uniform_real_distribution<float> any(-0.5f, static_cast<float>(height) - 0.5f);
    // Seven of the nine remainders pick a special position; 7 and 8 fall through to the random
    // fraction.
    switch (random() % 9) {
        case 0:
            return static_cast<float>(random() % height);
        case 1:
            return static_cast<float>(height - 1);
        case 2:
            // When the last row is drawn, the added half puts the position outside the image, so
            // this case yields skipped pixels too.
            return static_cast<float>(random() % height) + 0.5f;
        case 3:
            return -1.0e10f;
        case 4:
            return std::nextafter(static_cast<float>(height - 1), 1e9f);
        // The smallest float above the last row: it is already outside, so the pixel must stay as
        // it was.
        case 5:
            return std::numeric_limits<float>::quiet_NaN();
        case 6:
            // Gives 1 down to 2 to the power -39, so some weights are far too small to move the
            // result. In a source of one row these positions are all outside.
            return std::ldexp(1.0f, -static_cast<int>(random() % 40));
        default:
            return any(random);
    }
}

struct TMaps {
    TIplPtr X, Y;
};

// An identity map puts column c at exactly c, which leaves no blending across columns. The source
// must then be at least as wide as the map, or the right-hand columns fall outside.
TMaps MakeMaps(int width, int height, int srcWidth, int srcHeight, bool identity,
               std::mt19937& random) {
    TMaps maps{TIplPtr(iplCreateImageJaehne(IplDepth32F, width, height)), nullptr};
    // Cloned for its size and depth; the loop then sets all the samples of both maps.
    maps.Y.reset(iplCloneImage(maps.X.get()));
    std::uniform_real_distribution<float> column(-0.5f, static_cast<float>(srcWidth) - 0.5f);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            MapSample(*maps.X, c, r) = identity ? static_cast<float>(c)
                                       : random() % 3 == 0
                                           ? static_cast<float>(random() % srcWidth) + 0.5f
                                           : column(random);
            MapSample(*maps.Y, c, r) = RowPosition(random, srcHeight);
        }
    return maps;
}

TEST(IplRemap, MatchesTheLongDoubleModel) {
    // The fixed seed makes runs repeatable, but all trials share one generator, so adding a draw
    // anywhere changes every later trial.
    std::mt19937 random(42);
    for (int channels : {1, 3})
        for (bool identity : {true, false})
            for (int trial = 0; trial < 40; ++trial) {
                const int width = 1 + random() % 37, height = 1 + random() % 6;
                const int srcHeight = 1 + random() % 41;
                SCOPED_TRACE(testing::Message() << channels << " channels, identity " << identity
                                                << ", " << width << " x " << height << " from "
                                                << srcHeight << " rows, trial " << trial);
                TIplPtr src = MakeImage(channels, width, srcHeight, random);
                TIplPtr dst = MakeImage(channels, width, height, random);
                // Taken before the remap because pixels whose position is outside must keep what
                // the destination held.
                TIplPtr before(iplCloneImage(dst.get()));
                TMaps maps = MakeMaps(width, height, width, srcHeight, identity, random);
                iplRemap(src.get(), maps.X.get(), maps.Y.get(), dst.get(), IplInterLinear);
                for (int r = 0; r < height; ++r)
                    for (int c = 0; c < width; ++c)
                        for (int k = 0; k < channels; ++k) {
                            const float x = MapSample(*maps.X, c, r), y = MapSample(*maps.Y, c, r);
                            ASSERT_EQ(Sample(*dst, c, r, k),
                                      Model(*src, x, y, k, Sample(*before, c, r, k)))
                                << "at " << c << ", " << r << " from " << x << ", " << y;
                        }
            }
}

TEST(IplRemap, HalvesRoundToEven) {
    std::mt19937 random(1);
    TIplPtr src = MakeImage(1, 4, 2, random);
    const std::uint8_t top[] = {0, 1, 2, 3}, bottom[] = {1, 2, 3, 4};
    std::copy_n(top, 4, src->ImageData);
    std::copy_n(bottom, 4, src->ImageData + src->WidthStep);
    TIplPtr dst = MakeImage(1, 4, 1, random);
    TMaps maps = MakeMaps(4, 1, 4, 2, true, random);
    // Replaces the random rows from MakeMaps. With whole columns and a row of 0.5, each result is
    // the plain mean of the two source rows.
    for (int c = 0; c < 4; ++c) MapSample(*maps.Y, c, 0) = 0.5f;
    iplRemap(src.get(), maps.X.get(), maps.Y.get(), dst.get(), IplInterLinear);
    // Rounding halves up would give 1, 2, 3, 4, so the first and third values tell the two rules
    // apart.
    const std::uint8_t expected[] = {0, 2, 2, 4};  // 0.5, 1.5, 2.5, 3.5
    EXPECT_TRUE(std::equal(expected, expected + 4, dst->ImageData));
}

TEST(IplRemap, CloneAndJaehneImages) {
    TIplPtr map(iplCreateImageJaehne(IplDepth32F, 5, 3));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->Channels, 1);
    EXPECT_EQ(map->Depth, IplDepth32F);
    // Five samples of 4 bytes each need 20 bytes a row.
    EXPECT_GE(map->WidthStep, 20u);
    MapSample(*map, 4, 2) = 1.25f;
    TIplPtr copy(iplCloneImage(map.get()));
    // The clone must own its pixels: with shared ones, the two deleters would free the same memory
    // twice.
    EXPECT_NE(copy->ImageData, map->ImageData);
    EXPECT_EQ(copy->WidthStep, map->WidthStep);
    EXPECT_EQ(MapSample(*copy, 4, 2), 1.25f);
}

}  // namespace
}  // namespace bowmend
