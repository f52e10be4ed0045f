// The band blend for samples against the extended-precision formula, on every kernel,
// with the weights that decide rounding and samples at both ends of each type.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "engine/core/ExactWeights.h"
#include "engine/samples/SampleKernel.h"

namespace bowmend {
namespace {

// Integers round to nearest, with ties to even under the default rounding mode: 0 to 1 at weight
// 0.5 gives 0.5 and so 0, while 1 to 2 gives 1.5 and so 2. A kernel that rounds halves up fails on
// the first.
template <class T>
T Expected(T p0, T p1, float w) {
    // Floating samples are blended in double and rounded once on the way back to float.
    if constexpr (std::is_floating_point_v<T>)
        return static_cast<T>(p0 + static_cast<double>(w) * (static_cast<double>(p1) - p0));
    else
        return static_cast<T>(std::nearbyintl(p0 + static_cast<long double>(w) *
                                                       (static_cast<long double>(p1) - p0)));
}

template <class T>
T RandomSample(std::mt19937& random) {
    using L = std::numeric_limits<T>;
    if constexpr (std::is_floating_point_v<T>)
        return std::uniform_real_distribution<float>(-1e6f, 1e6f)(random);
    else
        switch (random() % 8) {
            case 0:
                return L::min();
            case 1:
                return L::max();
            default:
                // Drawn as 64 bits because the standard distribution is not defined for 8-bit
                // types, and because one type must hold both the lowest int32 and the highest
                // uint32.
                return static_cast<T>(
                    std::uniform_int_distribution<std::int64_t>(L::min(), L::max())(random));
        }
}

template <class T>
void EveryKernelMatches(const char* type) {
    const std::int32_t special[] = {0,       1,       1 << 22,      (1 << 22) + 1, (1 << 22) - 1,
                                    1 << 21, 3 << 20, (1 << 23) - 1};
    std::mt19937 random(11);
    // Every count to 65, odd and even, around each kernel's chunks, and a long run.
    std::vector<int> counts{100};
    for (int n = 0; n <= 65; ++n) counts.push_back(n);
    for (int count : counts) {
        std::vector<T> p0(count), p1(count);
        std::vector<float> w(count);
        for (int x = 0; x < count; ++x) {
            p0[x] = RandomSample<T>(random);
            p1[x] = RandomSample<T>(random);
            // Two samples in three take a special weight; samples 0, 3, 6 and so on take a random
            // one.
            const std::int32_t scaled =
                x % 3 ? special[random() % 8] : static_cast<std::int32_t>(random() % (1 << 23));
            // Exact: a whole number below 1 << 23 fits a float's 24-bit significand, and ldexp
            // changes only the exponent.
            w[x] = std::ldexp(static_cast<float>(scaled), -WeightBits);
        }
        const auto& kernels = SampleKernels<T>();
        for (std::size_t k = 0; k < kernels.size(); ++k) {
            // Guard samples past the end must stay as they were.
            std::vector<T> out(count + 32, T{42});
            kernels[k](p0.data(), p1.data(), w.data(), out.data(), count);
            // Compared for equality, not within a tolerance, for floats too. The unary plus prints
            // 8-bit samples as numbers instead of characters.
            for (int x = 0; x < count; ++x)
                ASSERT_EQ(out[x], Expected(p0[x], p1[x], w[x]))
                    << type << ", kernel " << k << ", " << count << " samples, sample " << x << ": "
                    << +p0[x] << " to " << +p1[x] << " at " << w[x];
            for (int x = count; x < count + 32; ++x)
                ASSERT_EQ(out[x], T{42}) << type << ", kernel " << k << ", past the end";
        }
    }
}

TEST(SampleKernel, EveryKernelRoundsLikeTheExtendedFormula) {
    // A failed ASSERT leaves only the call it is in, so the types after it are still run.
    EveryKernelMatches<std::uint16_t>("uint16");
    EveryKernelMatches<std::int16_t>("int16");
    EveryKernelMatches<std::uint8_t>("uint8");
    EveryKernelMatches<std::int8_t>("int8");
    EveryKernelMatches<float>("float32");
    EveryKernelMatches<std::uint32_t>("uint32");
    EveryKernelMatches<std::int32_t>("int32");
    EveryKernelMatches<double>("float64");
}

}  // namespace
}  // namespace bowmend
