/*
 * Resamples rows of samples to new column positions. The positions are worked out once into source
 * columns and weights, which the rows of all bands then share. A typed implementation, picked by
 * the sample type, holds the special values of each band and either copies the nearer column or
 * blends two neighbours. Rows do not change the resampler, so several threads can use it at once.
 */
#include "SampleGeometry.h"

#include <algorithm>
#include <cmath>

#include "SampleBlend.h"
#include "SampleTypes.h"
#include "SpecialTest.h"
#include "engine/core/ExactWeights.h"
#include "engine/pictures/Geometry.h"

namespace bowmend {

namespace {

struct TColumns {
    std::vector<int> Left;             // left source column, held to 0 .. width - 2
    std::vector<float> Weight;         // of the right one: the position's own fraction
    std::vector<std::int32_t> Scaled;  // the weight in 2^-23 units, or -1
    std::vector<int> Nearer;           // the nearer of the two columns
};

// Needs a source at least two columns wide: the clamp's upper bound would otherwise fall below its
// lower one, and Left + 1 must stay inside the row. Position 3.25 gives left column 3 and weight
// 0.25.
TColumns Columns(const std::vector<float>& positions, int sourceWidth) {
    TColumns c;
    for (float p : positions) {
        const float whole = std::trunc(p);
        const int left = static_cast<int>(std::clamp<float>(whole, 0, sourceWidth - 2));
        const float w = p - whole;
        c.Left.push_back(left);
        c.Weight.push_back(w);
        c.Scaled.push_back(ScaledWeight(w));
        c.Nearer.push_back(left + (NearerWeight(w) > 0 ? 1 : 0));
    }
    return c;
}

// Trunc(p0 + a / 2^23 (p1 - p0)), exact in 64 bits for 32-bit samples too.
template <class T>
T TruncScaled(T p0, T p1, std::int32_t a) {
    // The shift takes the floor, so a negative result with a fraction left over needs one added to
    // truncate towards zero. Half way from -3 to 0 is -1.5: the floor is -2, and the correction
    // makes it -1.
    const std::int64_t x =
        (std::int64_t{p0} << WeightBits) + std::int64_t{a} * (std::int64_t{p1} - p0);
    const std::int64_t floor = x >> WeightBits;
    const bool fraction = (x & ((std::int64_t{1} << WeightBits) - 1)) != 0;
    return ClampToType<T>(floor + (floor < 0 && fraction ? 1 : 0));
}

// Special pairs are settled first, so that no fill value enters the arithmetic. Integers with a
// scaled weight then take the 64-bit path; floats, and integers whose weight is marked -1, go
// through GeometryBlend, which truncates in the same way.
template <class T>
void ResampleRow(const T* s, T* t, const TColumns& c, const TSpecialTest<T>& special) {
    const std::size_t count = c.Left.size();
    for (std::size_t k = 0; k < count; ++k) {
        const T p0 = s[c.Left[k]], p1 = s[c.Left[k] + 1];
        if (special.Any()) {
            const bool s0 = special.NeverBlended(p0), s1 = special.NeverBlended(p1);
            if (s0 || s1) {
                t[k] = SpecialPair(p0, p1, s0, s1, c.Weight[k]);
                continue;
            }
        }
        if constexpr (std::is_integral_v<T>)
            if (c.Scaled[k] >= 0) {
                t[k] = TruncScaled(p0, p1, c.Scaled[k]);
                continue;
            }
        t[k] = GeometryBlend(p0, p1, c.Weight[k]);
    }
}

// Special values need no test here, since a copied sample is not mixed with its neighbour.
template <class T>
void NearerRow(const T* s, T* t, const TColumns& c) {
    for (std::size_t k = 0; k < c.Nearer.size(); ++k) t[k] = s[c.Nearer[k]];
}

}  // namespace

class TSampleRowResampler::TImpl {
public:
    virtual ~TImpl() = default;
    virtual void Row(int band, const std::uint8_t* source, std::uint8_t* out) const = 0;
    TColumns Columns;
    bool Nearest = false;
};

namespace {

template <class T>
class TTypedResampler final : public TSampleRowResampler::TImpl {
public:
    explicit TTypedResampler(const std::vector<TBandInfo>& bands) {
        // Row looks its test up by band number, so a blending resampler needs an entry for each
        // band it is given.
        for (const TBandInfo& info : bands) FSpecial.emplace_back(info.Special);
    }
    void Row(int band, const std::uint8_t* source, std::uint8_t* out) const override {
        const T* s = reinterpret_cast<const T*>(source);
        T* t = reinterpret_cast<T*>(out);
        if (Nearest)
            NearerRow(s, t, Columns);
        else
            ResampleRow(s, t, Columns, FSpecial[std::size_t(band)]);
    }

private:
    std::vector<TSpecialTest<T>> FSpecial;
};

}  // namespace

TSampleRowResampler::TSampleRowResampler(const std::vector<float>& positions, int sourceWidth,
                                         bool nearest, TSampleType type,
                                         const std::vector<TBandInfo>& bands)
    : FImpl(WithSampleType(type, [&](auto t) -> std::unique_ptr<TImpl> {
          using T = typename decltype(t)::type;
          return std::make_unique<TTypedResampler<T>>(bands);
      })) {
    // Set after construction because the columns do not depend on the sample type.
    FImpl->Columns = Columns(positions, sourceWidth);
    FImpl->Nearest = nearest;
}

TSampleRowResampler::~TSampleRowResampler() = default;

int TSampleRowResampler::Width() const { return static_cast<int>(FImpl->Columns.Left.size()); }

void TSampleRowResampler::Row(int band, const std::uint8_t* source, std::uint8_t* out) const {
    FImpl->Row(band, source, out);
}

// dest must already have one column per position and the source's height, bands and type, as
// nothing is allocated here. It must be another image than source, whose rows are still being read
// while dest is written.
void ResampleSampleColumns(const TSampleImage& source, TSampleImage& dest,
                           const std::vector<float>& positions, bool nearest,
                           const TProgress& progress, int threads) {
    std::vector<TBandInfo> bands(std::size_t(source.Bands()));
    for (int b = 0; b < source.Bands(); ++b) bands[std::size_t(b)].Special = SpecialOf(source, b);
    const TSampleRowResampler resampler(positions, source.Width(), nearest, source.Type(), bands);
    // One step covers a row in all bands, so progress counts image rows, whatever the number of
    // bands.
    ForEachRowInBlocks(source.Height(), progress, threads, [&](int r) {
        for (int b = 0; b < source.Bands(); ++b) resampler.Row(b, source.Row(b, r), dest.Row(b, r));
    });
}

}  // namespace bowmend
