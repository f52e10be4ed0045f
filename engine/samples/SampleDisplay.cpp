/*
 * Turns sample bands into 8-bit grey or 24-bit colour pictures. A gauge takes a band's rows from
 * top to bottom and then gives its low and high points, from a full count of values for narrow
 * types or from evenly spread samples for wide ones. The display keeps one optional stretch per
 * band, filled when a band is first shown and reused from then on, so that a result drawn later
 * goes through the points measured on its source. Drawing turns each value into a grey level
 * through that stretch and writes special values as black.
 */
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

// Needs a count of at least 1, as count - 1 would wrap round at zero; both callers return early
// when nothing was measured. Of 101 values the low point is rank 2 and the high point rank 98.
std::size_t Rank(double point, std::size_t count) {
    return static_cast<std::size_t>(std::llround(point * double(count - 1)));
}

// The value at rank k in value order, from the counts of every value of T.
template <class T>
T ValueAtRank(const std::vector<std::uint64_t>& counts, std::uint64_t k) {
    using U = std::make_unsigned_t<T>;
    // Adds up the counts in value order until more than k samples lie at or below v. With three
    // samples of 5 and two of 9, rank 2 gives 5 and rank 3 gives 9. Slots are indexed by the
    // unsigned form of the value, so for signed types value order is not slot order, and the loop
    // has to run over T.
    std::uint64_t below = 0;
    for (int v = std::numeric_limits<T>::min(); v < std::numeric_limits<T>::max(); ++v) {
        below += counts[static_cast<U>(static_cast<T>(v))];
        if (below > k) return static_cast<T>(v);
    }
    // The loop stops short of the largest value, so a rank not reached by then belongs to it.
    return std::numeric_limits<T>::max();
}

}  // namespace

class TStretchGauge::TWork {
public:
    virtual ~TWork() = default;
    virtual void AddRow(const std::uint8_t* row) = 0;
    virtual TBandStretch Stretch() = 0;
};

namespace {

// Exact: the count of every value.
template <class T>
class TCountedPoints final : public TStretchGauge::TWork {
public:
    // One slot for each bit pattern of T: 256 for 8 bits, 65536 for 16.
    TCountedPoints(const TSpecialValues& special, int width)
        : FSpecial(special),
          FWidth(width),
          FCounts(std::size_t{std::numeric_limits<U>::max()} + 1) {}

    void AddRow(const std::uint8_t* bytes) override {
        const T* row = reinterpret_cast<const T*>(bytes);
        for (int x = 0; x < FWidth; ++x) ++FCounts[static_cast<U>(row[x])];
    }

    TBandStretch Stretch() override {
        // Special values are dropped by value, not sample by sample.
        const TSpecialTest<T> special(FSpecial);
        std::uint64_t count = 0;
        for (std::size_t u = 0; u < FCounts.size(); ++u) {
            // Slot u holds the count of the value with that bit pattern, so casting back through U
            // gives the value to test. Clearing the slot keeps special values out of both the
            // total and the later walk by rank.
            if (special.Any() && special(static_cast<T>(static_cast<U>(u)))) FCounts[u] = 0;
            count += FCounts[u];
        }
        // With no ordinary value left, the default stretch of 0 to 255 stands in.
        if (count == 0) return {};
        return {double(ValueAtRank<T>(FCounts, Rank(LowPoint, count))),
                double(ValueAtRank<T>(FCounts, Rank(HighPoint, count)))};
    }

private:
    using U = std::make_unsigned_t<T>;
    TSpecialValues FSpecial;
    int FWidth;
    std::vector<std::uint64_t> FCounts;
};

// Types too wide to count every value: the points of an even spread of samples.
template <class T>
class TSpreadPoints final : public TStretchGauge::TWork {
public:
    TSpreadPoints(const TSpecialValues& special, int width, int height)
        : FSpecial(special), FWidth(std::size_t(width)) {
        const std::size_t total = FWidth * std::size_t(height);
        // The total over MaxMeasured, rounded up, so no more than MaxMeasured samples are taken.
        // An image of 3000 x 2000 has 6,000,000 samples, which gives a step of 6 and 1,000,000
        // samples.
        FStep = std::max<std::size_t>(1, (total + MaxMeasured - 1) / MaxMeasured);
        FValues.reserve(std::min(total, MaxMeasured));
    }

    void AddRow(const std::uint8_t* bytes) override {
        const T* row = reinterpret_cast<const T*>(bytes);
        const std::size_t end = FStart + FWidth;
        // FNext counts through the whole image, so the step carries on over row ends. With a width
        // of 10 and a step of 4, the first row gives columns 0, 4 and 8, and the second starts at
        // sample 12, its column 2. Rows skipped or passed twice would shift this spread.
        for (; FNext < end; FNext += FStep) {
            const T v = row[FNext - FStart];
            // NaN fails the finite test as well, whatever the special values say; it would break
            // the ordering nth_element relies on.
            if (!(FSpecial.Any() && FSpecial(v)) && std::isfinite(static_cast<double>(v)))
                FValues.push_back(v);
        }
        FStart = end;
    }

    TBandStretch Stretch() override {
        if (FValues.empty()) return {};
        const auto low = FValues.begin() + std::ptrdiff_t(Rank(LowPoint, FValues.size()));
        const auto high = FValues.begin() + std::ptrdiff_t(Rank(HighPoint, FValues.size()));
        std::nth_element(FValues.begin(), low, FValues.end());
        // Copied before the second nth_element, which may move another value into this place.
        const T lowValue = *low;
        // What lies past low is no smaller, so high is found there.
        std::nth_element(low, high, FValues.end());
        return {double(lowValue), double(*high)};
    }

private:
    TSpecialTest<T> FSpecial;
    std::size_t FWidth, FStep = 1;
    std::size_t FStart = 0, FNext = 0;  // the first sample of the next row, the next taken
    std::vector<T> FValues;
};

// The grey level of a value: rounded, held to 0 and 255. A stretch of no width shows
// its one value as mid grey, what lies below black and what lies above white.
class TLevels {
public:
    explicit TLevels(const TBandStretch& stretch) : FLow(stretch.Low), FHigh(stretch.High) {
        // A single value of 7 becomes the range 6.5 to 7.5, so 7 shows as 128, 6 as 0 and 8 as
        // 255.
        if (!(FHigh > FLow)) {
            FLow -= 0.5;
            FHigh += 0.5;
        }
        FScale = 255 / (FHigh - FLow);
    }
    // The negated comparison also sends NaN to 0, and the upper limit is applied before the cast,
    // which could not hold a larger value. With a stretch of 0 to 510, 101 scales to 50.5 and
    // shows as 51.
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
        // Narrow types have few enough values to work out each level once; the rows then need just
        // a lookup by bit pattern.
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

// Bands past the information given have no special values.
bool ShowsAsItIs(TSampleType type, int bands, const std::vector<TBandInfo>& info) {
    if (type != TSampleType::UInt8 || (bands != 1 && bands != 3)) return false;
    for (int b = 0; b < bands && b < int(info.size()); ++b)
        if (info[std::size_t(b)].Special.Any()) return false;
    return true;
}

}  // namespace

TStretchGauge::TStretchGauge(TSampleType type, const TSpecialValues& special, int width,
                             int height) {
    // The explicit return type lets both branches hand back the same base pointer.
    FWork = WithSampleType(type, [&]<class T>(std::type_identity<T>) -> std::unique_ptr<TWork> {
        if constexpr (TabledSamples<T>)
            return std::make_unique<TCountedPoints<T>>(special, width);
        else
            return std::make_unique<TSpreadPoints<T>>(special, width, height);
    });
}

// Defaulted here, where TWork is complete, because unique_ptr needs the full type to delete it.
TStretchGauge::TStretchGauge(TStretchGauge&&) noexcept = default;
TStretchGauge::~TStretchGauge() = default;

void TStretchGauge::AddRow(const std::uint8_t* row) { FWork->AddRow(row); }

TBandStretch TStretchGauge::Stretch() { return FWork->Stretch(); }

TBandStretch PercentileStretch(const TSampleImage& image, int band) {
    TStretchGauge gauge(image.Type(), SpecialOf(image, band), image.Width(), image.Height());
    for (int y = 0; y < image.Height(); ++y) gauge.AddRow(image.Row(band, y));
    return gauge.Stretch();
}

bool ShowsAsItIs(const TSampleImage& image) {
    return ShowsAsItIs(image.Type(), image.Bands(), image.BandInfo);
}

bool ShowsAsItIs(const TSampleHeader& header) {
    return ShowsAsItIs(header.Type, header.Bands, header.BandInfo);
}

std::vector<int> ShownBands(int bands) {
    return bands >= 3 ? std::vector<int>{0, 1, 2} : std::vector<int>{0};
}

TSampleDisplay::TSampleDisplay(const TSampleImage& source)
    : FAsItIs(ShowsAsItIs(source)),
      FBands(ShownBands(source.Bands())),
      FStretches(std::size_t(source.Bands())) {
    Measure(source);
}

// FAsItIs stays false, but it is not consulted here: the stretches are already filled, so nothing
// is measured.
TSampleDisplay::TSampleDisplay(const std::vector<TBandStretch>& shown)
    : FStretches(shown.begin(), shown.end()) {
    if (shown.size() != 1 && shown.size() != 3)
        throw EInvalidGraphicOperation("one band shows as grey, three as red, green and blue");
    FBands = ShownBands(int(shown.size()));
}

void TSampleDisplay::SetBands(const TSampleImage& source, std::vector<int> bands) {
    if (bands.size() != 1 && bands.size() != 3)
        throw EInvalidGraphicOperation("one band shows as grey, three as red, green and blue");
    // The whole list is checked before FBands changes, so a refused call leaves the display as it
    // was.
    for (const int b : bands)
        if (b < 0 || b >= int(FStretches.size()) || b >= source.Bands())
            throw EInvalidGraphicOperation("the image has no band " + std::to_string(b + 1));
    FBands = std::move(bands);
    Measure(source);
}

void TSampleDisplay::Measure(const TSampleImage& source) {
    for (const int b : FBands) {
        auto& stretch = FStretches[std::size_t(b)];
        // A stretch already present is kept even if another source is passed. For images shown as
        // they are, the default 0 to 255 has a scale of 1, which maps each 8-bit value to itself.
        if (!stretch) stretch = FAsItIs ? TBandStretch{} : PercentileStretch(source, b);
    }
}

// Raises a standard library exception for a band out of range or one not measured yet.
const TBandStretch& TSampleDisplay::Stretch(int band) const {
    return FStretches.at(std::size_t(band)).value();
}

void TSampleDisplay::Draw(const TSampleImage& image, TExtBitmap& picture) const {
    // A default-constructed display has no bands and is refused here too.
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
