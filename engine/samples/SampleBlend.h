#pragma once
// The two blends for science samples, exact for every weight a float holds: the band
// step rounds p0 + w (p1 - p0) with halves to even, the Geometry step truncates it
// towards zero, and both hold the result to the sample type's range. Float samples
// take the blend in double as it comes. A pair with a special value is never blended.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace bowmend {

// p0 + w (p1 - p0) as a whole number and a fraction in [0, 1), both exact: the product
// needs 24 + 17 bits, well inside a double, and so do its floor and what is left.
struct TExactBlend {
    std::int64_t Whole;
    double Fraction;
};

inline TExactBlend SplitBlend(std::int32_t p0, std::int32_t p1, float w) {
    const double t = static_cast<double>(w) * (p1 - p0);
    const double whole = std::floor(t);
    return {p0 + static_cast<std::int64_t>(whole), t - whole};
}

inline std::int64_t RoundHalfEven(TExactBlend b) {
    if (b.Fraction != 0.5) return b.Whole + (b.Fraction > 0.5 ? 1 : 0);
    return b.Whole + (b.Whole & 1);
}

inline std::int64_t TruncTowardsZero(TExactBlend b) {
    return b.Whole + (b.Whole < 0 && b.Fraction > 0 ? 1 : 0);
}

template <class T>
T ClampToType(std::int64_t v) {
    return static_cast<T>(
        std::clamp<std::int64_t>(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

// Finite values beyond a float's range are held to its largest.
inline float ToFloatSample(double v) {
    if (std::isfinite(v) && std::abs(v) > FLT_MAX) return std::copysign(FLT_MAX, v);
    return static_cast<float>(v);
}

template <class T>
double FloatBlend(T p0, T p1, float w) {
    return p0 + static_cast<double>(w) * (static_cast<double>(p1) - p0);
}

template <class T>
T BandBlend(T p0, T p1, float w) {
    if constexpr (std::is_floating_point_v<T>)
        return ToFloatSample(FloatBlend(p0, p1, w));
    else
        return ClampToType<T>(RoundHalfEven(SplitBlend(p0, p1, w)));
}

template <class T>
T GeometryBlend(T p0, T p1, float w) {
    if constexpr (std::is_floating_point_v<T>)
        return ToFloatSample(FloatBlend(p0, p1, w));
    else
        return ClampToType<T>(TruncTowardsZero(SplitBlend(p0, p1, w)));
}

// Where a special value takes part: the nearer sample, the first one at exactly half
// way; where both are special, the first, so special values come out as they went in.
template <class T>
T SpecialPair(T p0, T p1, bool special0, bool special1, float w) {
    return special0 && special1 ? p0 : (w > 0.5f ? p1 : p0);
}

// A band's fill value as a sample of its type.
template <class T>
T SampleOf(double value) {
    if constexpr (std::is_floating_point_v<T>)
        return ToFloatSample(value);
    else
        return std::isnan(value) ? T{0}
                                 : ClampToType<T>(std::llround(std::clamp(value, -1e18, 1e18)));
}

}  // namespace bowmend
