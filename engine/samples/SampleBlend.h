#pragma once
// The two blends for science samples, exact for every weight a float holds: the band
// step rounds p0 + w (p1 - p0) with halves to even, the Geometry step truncates it
// towards zero, and both hold the result to the sample type's range. Float samples
// take the blend in double as it comes. A pair with a special value or an infinity is
// never blended.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace bowmend {

// p0 + w (p1 - p0) as a whole number and a fraction in [0, 1).
struct TExactBlend {
    std::int64_t Whole;
    // For 32-bit samples, whose fraction a double may not hold, a stand-in that stands
    // where the fraction does against 0 and 1/2: all that rounding asks of it.
    double Fraction;
};

// 8 and 16 bits: the product needs 24 + 17 bits, well inside a double, and so do its
// floor and what is left.
inline TExactBlend SplitBlend(std::int32_t p0, std::int32_t p1, float w) {
    const double t = static_cast<double>(w) * (p1 - p0);
    const double whole = std::floor(t);
    return {p0 + static_cast<std::int64_t>(whole), t - whole};
}

// 32 bits: w (below 1 in size) is m / 2^k with m below 2^24 and k at least 24, so
// m (p1 - p0) stays below 2^56 and is exact in 64 bits.
inline TExactBlend SplitWideBlend(std::int64_t p0, std::int64_t p1, float w) {
    int exponent = 0;
    const auto m = static_cast<std::int64_t>(std::ldexp(std::frexp(w, &exponent), 24));
    const int k = 24 - exponent;
    const std::int64_t product = m * (p1 - p0);
    if (product == 0) return {p0, 0};
    // A product below 2^56 over 2^62 or more lies within 1/64 of zero.
    if (k >= 62) return product > 0 ? TExactBlend{p0, 0.25} : TExactBlend{p0 - 1, 0.75};
    const std::int64_t whole = product >> k;  // the floor, for negative products too
    const std::int64_t rest = product - whole * (std::int64_t{1} << k);
    const std::int64_t half = std::int64_t{1} << (k - 1);
    return {p0 + whole, rest == 0 ? 0.0 : rest < half ? 0.25 : rest == half ? 0.5 : 0.75};
}

template <class T>
TExactBlend SplitOf(T p0, T p1, float w) {
    if constexpr (sizeof(T) <= 2)
        return SplitBlend(p0, p1, w);
    else
        return SplitWideBlend(p0, p1, w);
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

// A value in double as a sample of a float type.
template <class T>
T FloatSample(double v) {
    if constexpr (std::is_same_v<T, float>)
        return ToFloatSample(v);
    else
        return v;
}

// Doubles too far apart for their difference are weighed one by one, and a blend of
// finite doubles is held to the type's range, as floats are.
inline double FiniteBlend(double p0, double p1, double d, double w) {
    const double v = std::isinf(d) ? p0 * (1 - w) + p1 * w : p0 + w * d;
    return std::isinf(v) ? std::copysign(DBL_MAX, v) : v;
}

template <class T>
double FloatBlend(T p0, T p1, float w) {
    const double d = static_cast<double>(p1) - p0;
    if constexpr (std::is_same_v<T, double>)
        if (std::isfinite(p0) && std::isfinite(p1)) return FiniteBlend(p0, p1, d, w);
    return p0 + static_cast<double>(w) * d;
}

template <class T>
T BandBlend(T p0, T p1, float w) {
    if constexpr (std::is_floating_point_v<T>)
        return FloatSample<T>(FloatBlend(p0, p1, w));
    else
        return ClampToType<T>(RoundHalfEven(SplitOf(p0, p1, w)));
}

template <class T>
T GeometryBlend(T p0, T p1, float w) {
    if constexpr (std::is_floating_point_v<T>)
        return FloatSample<T>(FloatBlend(p0, p1, w));
    else
        return ClampToType<T>(TruncTowardsZero(SplitOf(p0, p1, w)));
}

// Where a special value or an infinity takes part: the nearer sample, the first one at exactly half
// way; where both are special, the first, so special values come out as they went in.
template <class T>
T SpecialPair(T p0, T p1, bool special0, bool special1, float w) {
    return special0 && special1 ? p0 : (w > 0.5f ? p1 : p0);
}

// A band's fill value as a sample of its type.
template <class T>
T SampleOf(double value) {
    if constexpr (std::is_floating_point_v<T>)
        return FloatSample<T>(value);
    else
        return std::isnan(value) ? T{0}
                                 : ClampToType<T>(std::llround(std::clamp(value, -1e18, 1e18)));
}

}  // namespace bowmend
