// The detection's picture of science samples gathered row by row against the display of
// the whole image: the same rows, byte for byte, though the stretch is measured as the
// rows go by and only the detection's rows are kept.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "engine/detect/ScanRows.h"
#include "engine/samples/SampleDisplay.h"
#include "engine/samples/SampleTypes.h"
#include "engine/stream/GatheredSamples.h"

namespace bowmend::test {
namespace {

// An image in memory, read a strip at a time as a file's reader gives it.
class TMemoryRows final : public TSampleRowReader {
public:
    TMemoryRows(const TSampleImage& image, int stripRows) : FImage(image) {
        FHeader = image.Header();
        FStripRows = stripRows;
    }
    void ReadRows(int y, int count, std::uint8_t* const* planes) override {
        for (int b = 0; b < FImage.Bands(); ++b)
            std::memcpy(planes[b], FImage.Row(b, y), FImage.RowBytes() * std::size_t(count));
    }
    void ReadToEnd() override {}

private:
    const TSampleImage& FImage;
};

struct TCase {
    TSampleType Type;
    int Bands, Width, Height;
    bool Special = false;  // a fill value and a valid range on band 1
};

// Brighter down the image, with noise: a stretch measured on some rows only would differ.
TSampleImage Samples(const TCase& c) {
    TSampleImage image;
    image.Allocate(c.Width, c.Height, c.Bands, c.Type);
    std::mt19937 random(unsigned(c.Width * 7 + c.Height));
    std::normal_distribution<double> noise(0, 6);
    WithSampleType(c.Type, [&](auto type) {
        using T = typename decltype(type)::type;
        const bool small = sizeof(T) == 1;
        for (int b = 0; b < c.Bands; ++b)
            for (int y = 0; y < c.Height; ++y)
                for (int x = 0; x < c.Width; ++x) {
                    const double v = (small ? 60.0 : 400.0) * y / c.Height + 20 * b + noise(random);
                    image.RowAs<T>(b, y)[x] = static_cast<T>(small ? std::clamp(v, 0.0, 120.0) : v);
                }
        if constexpr (std::is_floating_point_v<T>)
            for (int y = 0; y < c.Height; y += 5) image.RowAs<T>(0, y)[y % c.Width] = NAN;
    });
    if (c.Special) {
        image.BandInfo[0].Special.Fill = 30;
        image.BandInfo[0].Special.ValidMax = 300;
    }
    return image;
}

const TCase Cases[] = {
    {TSampleType::UInt16, 2, 300, 3000, true},
    {TSampleType::Int16, 3, 200, 2900},
    // Over a million floats: the stretch is measured from a spread of samples.
    {TSampleType::Float32, 1, 400, 3000, true},
    {TSampleType::Float64, 3, 120, 2500},
    {TSampleType::Int32, 1, 150, 2600},
    {TSampleType::UInt32, 2, 150, 300},
    {TSampleType::Int8, 1, 150, 2600},
    // 8 bits show as they are in one or three bands, else stretched.
    {TSampleType::UInt8, 1, 150, 2600},
    {TSampleType::UInt8, 3, 150, 2600},
    {TSampleType::UInt8, 2, 150, 2600},
    {TSampleType::UInt8, 1, 150, 2600, true},
    {TSampleType::UInt16, 1, 50, 2},
};

TEST(GatheredSamples, TheRowsTheWholeImageShows) {
    for (const TCase& c : Cases) {
        SCOPED_TRACE(std::string(SampleTypeName(c.Type)) + " x" + std::to_string(c.Bands) + ", " +
                     std::to_string(c.Width) + " x " + std::to_string(c.Height) +
                     (c.Special ? ", special values" : ""));
        const TSampleImage image = Samples(c);
        TExtBitmap whole;
        TSampleDisplay(image).Draw(image, whole);
        // Strips that do not meet the detection's windows, and rows one at a time.
        for (const int strip : {1, 37}) {
            TMemoryRows reader(image, strip);
            const TGatheredRows gathered = GatherSampleRows(reader);
            ASSERT_EQ(gathered.Width(), whole.Width());
            ASSERT_EQ(gathered.Height(), whole.Height());
            ASSERT_EQ(gathered.PixelFormat(), whole.PixelFormat());
            EXPECT_TRUE(gathered.Palette() == whole.Palette());
            const std::vector<int> slots = DetectionSlots(c.Height);
            const std::size_t bytes = std::size_t(whole.Width()) * (c.Bands >= 3 ? 3 : 1);
            int differing = 0;
            for (int y = 0; y < c.Height; ++y) {
                const std::uint8_t* row = gathered.Row(y);
                ASSERT_EQ(row != nullptr, slots[std::size_t(y)] >= 0) << "row " << y;
                if (row && std::memcmp(row, whole.ScanLine(y), bytes) != 0) ++differing;
            }
            EXPECT_EQ(differing, 0);
        }
    }
}

}  // namespace
}  // namespace bowmend::test
