// The band blend against the extended-precision formula, on both kernels, with the
// weights that decide rounding: zero, the smallest step, exact halves and the largest.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/core/BowTieModel.h"
#include "engine/core/ExactWeights.h"
#include "engine/pictures/BandKernel.h"

namespace bowmend {
namespace {

std::uint8_t Expected(std::uint8_t p0, std::uint8_t p1, std::int32_t scaled) {
    const long double w = std::ldexp(static_cast<long double>(scaled), -WeightBits);
    return static_cast<std::uint8_t>(std::nearbyint(p0 + w * (p1 - p0)));
}

TEST(BandKernel, EveryKernelRoundsLikeTheExtendedFormula) {
    const std::int32_t special[] = {0,       1,       1 << 22,      (1 << 22) + 1, (1 << 22) - 1,
                                    1 << 21, 3 << 20, (1 << 23) - 1};
    std::mt19937 random(7);
    // Every run to 65 pixels, odd and even, around each kernel's chunks, and a long one.
    std::vector<int> lengths{100};
    for (int n = 0; n <= 65; ++n) lengths.push_back(n);
    for (int bytes : {1, 3})
        for (int pixels : lengths) {
            SCOPED_TRACE(testing::Message()
                         << bytes << " bytes per pixel, " << pixels << " pixels");
            const int n = pixels * bytes;
            std::vector<std::uint8_t> p0(n), p1(n);
            std::vector<std::int32_t> scaled(pixels);
            for (auto& p : p0) p = static_cast<std::uint8_t>(random());
            for (auto& p : p1) p = static_cast<std::uint8_t>(random());
            for (int x = 0; x < pixels; ++x)
                scaled[x] =
                    x % 3 ? special[random() % 8] : static_cast<std::int32_t>(random() % (1 << 23));
            for (std::size_t k = 0; k < BandKernels().size(); ++k) {
                // Guard bytes past the end must stay as they were.
                std::vector<std::uint8_t> out(n + 64, 0xA5);
                BandKernels()[k](p0.data(), p1.data(), scaled.data(), out.data(), pixels, bytes);
                for (int j = 0; j < n; ++j)
                    ASSERT_EQ(out[j], Expected(p0[j], p1[j], scaled[j / bytes]))
                        << "kernel " << k << ", byte " << j;
                for (int j = n; j < n + 64; ++j)
                    ASSERT_EQ(out[j], 0xA5) << "kernel " << k << ", past the end, byte " << j;
            }
        }
}

TEST(BandKernel, EveryDifferenceAtAnExactHalf) {
    // w = 1/2: odd differences land on halves, which go to the even neighbour.
    std::vector<std::uint8_t> p0, p1;
    for (int a = 0; a < 256; a += 5)
        for (int b = 0; b < 256; ++b) {
            p0.push_back(static_cast<std::uint8_t>(a));
            p1.push_back(static_cast<std::uint8_t>(b));
        }
    const int n = static_cast<int>(p0.size());
    const std::vector<std::int32_t> half(n, 1 << 22);
    std::vector<std::uint8_t> out(n);
    BlendPixels(p0.data(), p1.data(), half.data(), out.data(), n, 1);
    for (int j = 0; j < n; ++j)
        ASSERT_EQ(out[j], Expected(p0[j], p1[j], 1 << 22)) << int(p0[j]) << " " << int(p1[j]);
}

// The band rows worked out once per column are the model's own floats.
TEST(BowTieRows, MatchTheModelRowByRow) {
    for (auto [width, s] :
         {std::pair{5416, 40}, {2708, 20}, {1354, 10}, {677, 5}, {121, 40}, {2, 10}}) {
        const TBowTieRows rows(width, s);
        for (int i = 0; i < s; ++i)
            for (int c = 0; c < width; ++c)
                ASSERT_EQ(rows(i, c), BowTieRow(width, s, i, c))
                    << width << " wide, row " << i << ", column " << c;
    }
}

}  // namespace
}  // namespace bowmend
