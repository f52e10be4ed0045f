#pragma once
// Which samples of one band are special (fill, outside the valid range, NaN), and which
// are never blended (those and infinities), asked once per sample in the inner loops:
// a table for the 8- and 16-bit integer types, three compares for the others.

#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

#include "raster/image/SampleImage.h"

namespace bowmend {

// Whether the samples of T are few enough to look up.
template <class T>
inline constexpr bool TabledSamples = std::is_integral_v<T> && sizeof(T) <= 2;

template <class T>
class TSpecialTest {
public:
    explicit TSpecialTest(const TSpecialValues& special) {
        if constexpr (!TabledSamples<T>) {
            FAny = std::is_floating_point_v<T> || special.Any();
            FFill = special.Fill.value_or(std::numeric_limits<double>::quiet_NaN());
            FMin = special.ValidMin.value_or(-std::numeric_limits<double>::infinity());
            FMax = special.ValidMax.value_or(std::numeric_limits<double>::infinity());
        } else if (special.Any()) {
            using U = std::make_unsigned_t<T>;
            FTable.resize(std::size_t{std::numeric_limits<U>::max()} + 1);
            for (std::size_t u = 0; u < FTable.size(); ++u)
                FTable[u] = special.IsSpecial(static_cast<T>(static_cast<U>(u)));
        }
    }

    // Floats can always be NaN.
    bool Any() const {
        if constexpr (TabledSamples<T>)
            return !FTable.empty();
        else
            return FAny;
    }

    bool operator()(T v) const {
        if constexpr (!TabledSamples<T>) {
            const double d = static_cast<double>(v);
            return std::isnan(d) || d == FFill || d < FMin || d > FMax;
        } else {
            return FTable[static_cast<std::make_unsigned_t<T>>(v)] != 0;
        }
    }

    // Whether v is never blended: a special value, or an infinity, which is a value but
    // one no blend keeps (Inf - Inf is NaN): the nearer sample is taken, as for NaN.
    bool NeverBlended(T v) const {
        if constexpr (std::is_floating_point_v<T>)
            return std::isinf(v) || (*this)(v);
        else
            return (*this)(v);
    }

private:
    std::vector<std::uint8_t> FTable;
    bool FAny = false;
    double FFill = 0, FMin = 0, FMax = 0;
};

}  // namespace bowmend
