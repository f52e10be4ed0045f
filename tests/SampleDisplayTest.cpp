// The display stretch of science samples: the 2 % and 98 % points of every sample type,
// special values left out.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/samples/BandNames.h"
#include "engine/samples/SampleDisplay.h"
#include "engine/samples/SampleTypes.h"

namespace bowmend::test {
namespace {

// 100 ordinary values base, base + step, ... in a scrambled order, then 30 special ones
// that would move both points were they counted. The points are the values at ranks 2
// and 97.
struct TStretchCase {
    const char* Name;
    TSampleType Type;
    double Base, Step;
    TSpecialValues Special;
    // Has to be a value that Special rules out, or NaN, which is left out with nothing declared.
    double SpecialValue;
};

TSpecialValues Fill(double value) {
    TSpecialValues special;
    special.Fill = value;
    return special;
}

TSpecialValues ValidUpTo(double value) {
    TSpecialValues special;
    special.ValidMax = value;
    return special;
}

// The highest ordinary value, Base + 99 * Step, must fit the type and stay valid: 208 for uint8,
// 19600 under the limit of 20000 for the int16 range.
const TStretchCase StretchCases[] = {
    {"uint8", TSampleType::UInt8, 10, 2, Fill(255), 255},
    {"int8", TSampleType::Int8, -100, 2, Fill(-128), -128},
    {"uint16", TSampleType::UInt16, 1000, 300, Fill(65535), 65535},
    {"int16 fill", TSampleType::Int16, -20000, 400, Fill(-32768), -32768},
    {"int16 range", TSampleType::Int16, -20000, 400, ValidUpTo(20000), 32000},
    {"float32 fill", TSampleType::Float32, -5.5, 0.25, Fill(-9999), -9999},
    {"float32 NaN", TSampleType::Float32, -5.5, 0.25, TSpecialValues(), std::nan("")},
    {"uint32 fill", TSampleType::UInt32, 3e9, 1e7, Fill(4294967295.0), 4294967295.0},
    {"int32 range", TSampleType::Int32, -2e9, 3e7, ValidUpTo(1e9), 2e9},
    {"float64 fill", TSampleType::Float64, -1e300, 1e298, Fill(-9999), -9999},
    {"float64 NaN", TSampleType::Float64, 0.125, 1e-3, TSpecialValues(), std::nan("")},
};

// Lays the 130 values out in 10 rows of 13. The special ones begin at i = 100, which is row 7,
// column 9.
TSampleImage StretchImage(const TStretchCase& c) {
    TSampleImage image;
    image.Allocate(13, 10, 1, c.Type);
    image.BandInfo[0].Special = c.Special;
    WithSampleType(c.Type, [&]<class T>(std::type_identity<T>) {
        for (int i = 0; i < 130; ++i) {
            // 37 and 100 have no common factor, so i * 37 % 100 meets each rank from 0 to 99 once:
            // i = 1 gives 37, i = 3 gives 11.
            const double v = i < 100 ? c.Base + c.Step * (i * 37 % 100) : c.SpecialValue;
            image.RowAs<T>(0, i / 13)[i % 13] = static_cast<T>(v);
        }
    });
    return image;
}

TEST(SampleDisplay, ThePointsOfEveryTypeLeaveSpecialValuesOut) {
    for (const TStretchCase& c : StretchCases) {
        SCOPED_TRACE(c.Name);
        const TSampleImage image = StretchImage(c);
        // For uint8 the points are 14 and 204. Exact equality is fair, as the image was filled by
        // the same formula.
        EXPECT_EQ(PercentileStretch(image, 0),
                  (TBandStretch{c.Base + 2 * c.Step, c.Base + 97 * c.Step}));
        // Drawn, the points are black and white and the special values black.
        TSampleDisplay display(image);
        TExtBitmap picture;
        display.Draw(image, picture);
        for (int i = 0; i < 130; ++i) {
            const int rank = i * 37 % 100;
            // Rank 2 is drawn as 0, rank 97 as 255 and rank 50 as 48 * 255 / 95, rounded to 129.
            // The clamp keeps ranks 0 and 1 black and 98 and 99 white.
            const long level = i >= 100 ? 0 : std::lround(std::clamp(rank - 2, 0, 95) * 255.0 / 95);
            EXPECT_EQ(picture.ScanLine(i / 13)[i % 13], level) << i;
        }
    }
}

TEST(SampleDisplay, ABandOfOneValueShowsMidGrey) {
    TSampleImage image;
    image.Allocate(4, 3, 1, TSampleType::UInt16);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) image.RowAs<std::uint16_t>(0, y)[x] = 700;
    TSampleDisplay display(image);
    TExtBitmap picture;
    display.Draw(image, picture);
    // Both points are 700 here, which leaves no span to scale by, so the grey is a fixed level.
    EXPECT_EQ(picture.ScanLine(2)[3], 128);
}

}  // namespace
}  // namespace bowmend::test

namespace bowmend {
namespace {

// The list counts only when the descriptions are all alike and it has one entry for each band. Its
// entries lose their blanks and gain the word band: "3, 4" becomes "band 3" and "band 4".
TEST(BandNames, DescriptionsThatTellBandsApartElseTheListedNames) {
    struct Case {
        const char* What;
        std::vector<std::string> Descriptions;
        const char* List;  // the dataset's band_names, or none
        std::vector<std::string> Names;
    } cases[] = {
        {"own descriptions", {"red", "near infrared"}, "1,2", {"red", "near infrared"}},
        {"one long name", {"Earth View", "Earth View"}, "3, 4", {"band 3", "band 4"}},
        {"a list of another length",
         {"Earth View", "Earth View"},
         "3",
         {"Earth View", "Earth View"}},
        {"nothing said", {"", ""}, nullptr, {"", ""}},
    };
    for (const Case& c : cases) {
        TSampleImage image;
        image.Allocate(2, 2, int(c.Descriptions.size()), TSampleType::UInt16);
        for (std::size_t b = 0; b < c.Descriptions.size(); ++b)
            image.BandInfo[b].Description = c.Descriptions[b];
        // The key carries a prefix before band_names, so the lookup cannot rely on the bare name.
        // Without a list no entry is added at all.
        if (c.List) image.Metadata.push_back({"", "EV_500_RefSB_band_names", c.List});
        EXPECT_EQ(BandNames(image), c.Names) << c.What;
    }
}

}  // namespace
}  // namespace bowmend
