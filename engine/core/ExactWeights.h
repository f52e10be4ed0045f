#pragma once
// Fractional weights as integers: the blends stay exact in 32-bit arithmetic when a
// weight w is a whole number of 2^-23 steps, which holds for almost every position.

#include <cmath>
#include <cstdint>

namespace bowmend {

constexpr int WeightBits = 23;

// w in 2^-23 units, or -1 when w is negative or finer than that. Scaling a float by a
// power of two is exact, so the test is exact too.
inline std::int32_t ScaledWeight(float w) {
    const float scaled = w * static_cast<float>(1 << WeightBits);
    return w >= 0 && scaled == std::trunc(scaled) ? static_cast<std::int32_t>(scaled) : -1;
}

}  // namespace bowmend
