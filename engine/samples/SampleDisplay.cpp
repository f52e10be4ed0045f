#include "SampleDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "SampleTypes.h"
#include "SpecialTest.h"
#include "platform/Exceptions.h"

namespace bowmend {

namespace {

constexpr double LowPoint = 0.02;
constexpr double HighPoint = 0.98;
// Enough floats for points good to a fraction of a grey level, in a few megabytes.
constexpr std::size_t MaxMeasured = std::size_t{1} << 20;

std::size_t Rank(double point, std::size_t count) {
    return static_cast<std::size_t>(std::llround(point * double(count - 1)));
}

// The value at rank k in value order, from the counts of every value of T.
template <class T>
T ValueAtRank(const std::vector<std::uint64_t>& counts, std::uint64_t k) {
    using U = std::make_unsigned_t<T>;
    std::uint64_t below = 0;
    for (int v = std::numeric_limits<T>::min(); v < std::numeric_limits<T>::max(); ++v) {
        below += counts[static_cast<U>(static_cast<T>(v))];
        if (below > k) return static_cast<T>(v);
    }
    return std::numeric_limits<T>::max();
}

template <class T>
TBandStretch IntegerPercentiles(const TSampleImage& image, int band) {
    using U = std::make_unsigned_t<T>;
    std::vector<std::uint64_t> counts(std::size_t{std::numeric_limits<U>::max()} + 1);
    for (int y = 0; y < image.Height(); ++y) {
        const T* row = image.RowAs<T>(band, y);
        for (int x = 0; x < image.Width(); ++x) ++counts[static_cast<U>(row[x])];
    }
    // Special values are dropped by value, not sample by sample.
    const TSpecialTest<T> special(SpecialOf(image, band));
    std::uint64_t count = 0;
    for (std::size_t u = 0; u < counts.size(); ++u) {
        if (special.Any() && special(static_cast<T>(static_cast<U>(u)))) counts[u] = 0;
        count += counts[u];
    }
    if (count == 0) return {};
    return {double(ValueAtRank<T>(counts, Rank(LowPoint, count))),
            double(ValueAtRank<T>(counts, Rank(HighPoint, count)))};
}

// Types too wide to count every value: the points of an even spread of samples.
template <class T>
TBandStretch SpreadPercentiles(const TSampleImage& image, int band) {
    const TSpecialTest<T> special(SpecialOf(image, band));
    const std::size_t width = std::size_t(image.Width());
    const std::size_t total = width * std::size_t(image.Height());
    const std::size_t step = std::max<std::size_t>(1, (total + MaxMeasured - 1) / MaxMeasured);
    std::vector<T> values;
    values.reserve(std::min(total, MaxMeasured));
    for (std::size_t i = 0; i < total; i += step) {
        const T v = image.RowAs<T>(band, int(i / width))[i % width];
        if (!(special.Any() && special(v)) && std::isfinite(static_cast<double>(v)))
            values.push_back(v);
    }
    if (values.empty()) return {};
    const auto low = values.begin() + std::ptrdiff_t(Rank(LowPoint, values.size()));
    const auto high = values.begin() + std::ptrdiff_t(Rank(HighPoint, values.size()));
    std::nth_element(values.begin(), low, values.end());
    const T lowValue = *low;
    // What lies past low is no smaller, so high is found there.
    std::nth_element(low, high, values.end());
    return {double(lowValue), double(*high)};
}

// The grey level of a value: rounded, held to 0 and 255. A stretch of no width shows
// its one value as mid grey, what lies below black and what lies above white.
class TLevels {
public:
    explicit TLevels(const TBandStretch& stretch) : FLow(stretch.Low), FHigh(stretch.High) {
        if (!(FHigh > FLow)) {
            FLow -= 0.5;
            FHigh += 0.5;
        }
        FScale = 255 / (FHigh - FLow);
    }
    std::uint8_t operator()(double v) const {
        if (!(v > FLow)) return 0;
        return static_cast<std::uint8_t>(std::min(std::floor((v - FLow) * FScale + 0.5), 255.0));
    }

private:
    double FLow, FHigh, FScale = 1;
};

// One band into every Step-th byte of the picture's rows, from byte offset on.
template <class T, int Step>
void PaintBand(const TSampleImage& image, int band, const TBandStretch& stretch,
               TExtBitmap& picture, int offset) {
    const TSpecialTest<T> special(SpecialOf(image, band));
    const TLevels levels(stretch);
    if constexpr (!TabledSamples<T>) {
        for (int y = 0; y < image.Height(); ++y) {
            const T* in = image.RowAs<T>(band, y);
            std::uint8_t* out = picture.ScanLine(y) + offset;
            for (int x = 0; x < image.Width(); ++x)
                out[Step * x] = special.Any() && special(in[x]) ? 0 : levels(double(in[x]));
        }
    } else {
        using U = std::make_unsigned_t<T>;
        std::vector<std::uint8_t> table(std::size_t{std::numeric_limits<U>::max()} + 1);
        for (std::size_t u = 0; u < table.size(); ++u) {
            const T v = static_cast<T>(static_cast<U>(u));
            table[u] = special.Any() && special(v) ? 0 : levels(v);
        }
        for (int y = 0; y < image.Height(); ++y) {
            const T* in = image.RowAs<T>(band, y);
            std::uint8_t* out = picture.ScanLine(y) + offset;
            for (int x = 0; x < image.Width(); ++x) out[Step * x] = table[static_cast<U>(in[x])];
        }
    }
}

}  // namespace

TBandStretch PercentileStretch(const TSampleImage& image, int band) {
    return WithSampleType(image.Type(), [&]<class T>(std::type_identity<T>) {
        if constexpr (TabledSamples<T>)
            return IntegerPercentiles<T>(image, band);
        else
            return SpreadPercentiles<T>(image, band);
    });
}

bool ShowsAsItIs(const TSampleImage& image) {
    if (image.Type() != TSampleType::UInt8 || (image.Bands() != 1 && image.Bands() != 3))
        return false;
    for (int b = 0; b < image.Bands(); ++b)
        if (SpecialOf(image, b).Any()) return false;
    return true;
}

TSampleDisplay::TSampleDisplay(const TSampleImage& source)
    : FAsItIs(ShowsAsItIs(source)), FStretches(std::size_t(source.Bands())) {
    FBands = source.Bands() >= 3 ? std::vector<int>{0, 1, 2} : std::vector<int>{0};
    Measure(source);
}

void TSampleDisplay::SetBands(const TSampleImage& source, std::vector<int> bands) {
    if (bands.size() != 1 && bands.size() != 3)
        throw EInvalidGraphicOperation("one band shows as grey, three as red, green and blue");
    for (const int b : bands)
        if (b < 0 || b >= int(FStretches.size()) || b >= source.Bands())
            throw EInvalidGraphicOperation("the image has no band " + std::to_string(b + 1));
    FBands = std::move(bands);
    Measure(source);
}

void TSampleDisplay::Measure(const TSampleImage& source) {
    for (const int b : FBands) {
        auto& stretch = FStretches[std::size_t(b)];
        if (!stretch) stretch = FAsItIs ? TBandStretch{} : PercentileStretch(source, b);
    }
}

const TBandStretch& TSampleDisplay::Stretch(int band) const {
    return FStretches.at(std::size_t(band)).value();
}

void TSampleDisplay::Draw(const TSampleImage& image, TExtBitmap& picture) const {
    if (image.Bands() != int(FStretches.size()) || FBands.empty())
        throw EInvalidGraphicOperation("the image is not the one the display was made for");
    const bool grey = FBands.size() == 1;
    const TPixelFormat format = grey ? TPixelFormat::pf8bit : TPixelFormat::pf24bit;
    // A picture of the right size and format is drawn over: no second copy, no new pages.
    if (picture.Width() != image.Width() || picture.Height() != image.Height() ||
        picture.PixelFormat() != format)
        picture.Allocate(image.Width(), image.Height(), format);
    picture.SetPalette(grey ? GreyRamp() : TPalette());
    WithSampleType(image.Type(), [&]<class T>(std::type_identity<T>) {
        if (grey) return PaintBand<T, 1>(image, FBands[0], Stretch(FBands[0]), picture, 0);
        // A BMP keeps blue first, so red is the third byte of a pixel.
        for (std::size_t c = 0; c < 3; ++c)
            PaintBand<T, 3>(image, FBands[c], Stretch(FBands[c]), picture, 2 - int(c));
    });
}

}  // namespace bowmend
