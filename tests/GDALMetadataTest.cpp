// Special values from the attributes science formats print: where each comes from when
// several places give one, and the numbers in the drivers' ways of printing arrays.

#include <gtest/gtest.h>

#include <cmath>

#include "GDALMetadata.h"

namespace bowmend::gdal {
namespace {

TEST(GdalMetadata, NumbersAsDriversPrintThem) {
    struct Case {
        const char* text;
        std::vector<double> numbers;
    } cases[] = {{"0, 32767", {0, 32767}},     {"{0,32767}", {0, 32767}},
                 {"0 32767", {0, 32767}},      {"-1.5e3,+2.25", {-1500, 2.25}},
                 {"65535", {65535}},           {".5", {0.5}},
                 {"infrared, nanometres", {}}, {"", {}},
                 {"band 2 of 5", {2, 5}}};
    for (const Case& c : cases) EXPECT_EQ(NumbersIn(c.text), c.numbers) << c.text;
}

TEST(GdalMetadata, NumberTextReadsBackExactly) {
    for (double v : {0.0, -1.0, 32767.0, 0.1, 5.099999908e-05, -9999.5, 1e300})
        EXPECT_EQ(NumbersIn(NumberText(v)), std::vector<double>{v}) << NumberText(v);
    EXPECT_EQ(NumberText(32767), "32767");
}

TEST(GdalMetadata, WhereTheSpecialValuesComeFrom) {
    using TItems = std::vector<TMetadataItem>;
    struct Case {
        const char* what;
        TItems band;
        std::optional<double> nodata;
        TItems dataset;
        std::optional<double> fill, min, max;
    } cases[] = {
        {"nothing anywhere", {}, std::nullopt, {}, std::nullopt, std::nullopt, std::nullopt},
        {"nodata alone", {}, 0, {}, 0, std::nullopt, std::nullopt},
        {"the band's own _FillValue before nodata",
         {{"", "_FillValue", "{-3}"}},
         0,
         {{"", "_FillValue", "9"}},
         -3,
         std::nullopt,
         std::nullopt},
        {"nodata before the dataset's _FillValue",
         {},
         7,
         {{"", "_FillValue", "9"}},
         7,
         std::nullopt,
         std::nullopt},
        {"the dataset's, as in MODIS L1B",
         {},
         std::nullopt,
         {{"", "_FillValue", "65535"}, {"", "valid_range", "0, 32767"}},
         65535,
         0,
         32767},
        {"the band's range before the dataset's",
         {{"", "valid_min", "5"}},
         std::nullopt,
         {{"", "valid_range", "0, 32767"}},
         std::nullopt,
         5,
         std::nullopt},
        {"valid_min and valid_max",
         {{"", "valid_min", "-10"}, {"", "valid_max", "{10}"}},
         std::nullopt,
         {},
         std::nullopt,
         -10,
         10},
        {"a range of one number says nothing",
         {{"", "valid_range", "7"}},
         std::nullopt,
         {},
         std::nullopt,
         std::nullopt,
         std::nullopt},
        {"items of another domain are no attributes",
         {{"OTHER", "_FillValue", "1"}},
         std::nullopt,
         {},
         std::nullopt,
         std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        const TSpecialValues s = SpecialValuesOf(c.band, c.nodata, c.dataset);
        EXPECT_EQ(s.Fill, c.fill) << c.what;
        EXPECT_EQ(s.ValidMin, c.min) << c.what;
        EXPECT_EQ(s.ValidMax, c.max) << c.what;
    }
}

TSpecialValues Special(std::optional<double> fill, std::optional<double> min,
                       std::optional<double> max) {
    TSpecialValues special;
    special.Fill = fill, special.ValidMin = min, special.ValidMax = max;
    return special;
}

TEST(GdalMetadata, SpecialValuesBecomeItemsOnlyWhereNeeded) {
    using TItems = std::vector<TMetadataItem>;
    const auto none = std::nullopt;
    const TSpecialValues range = Special(65535, 0, 32767);
    struct Case {
        const char* what;
        TSpecialValues special;
        bool fillAsItem;
        TItems dataset, band, expected;
    } cases[] = {
        {"a shared fill goes into nodata", Special(3, none, none), false, {}, {}, {}},
        {"a fill of its own", Special(3, none, none), true, {}, {}, {{"", "_FillValue", "3"}}},
        {"a range", range, false, {}, {}, {{"", "valid_range", "0, 32767"}}},
        {"a range the dataset declares", range, false, {{"", "valid_range", "0, 32767"}}, {}, {}},
        {"a range the band declares, in its own words",
         range,
         true,
         {},
         {{"", "valid_min", "0"}},
         {{"", "valid_min", "0"}, {"", "_FillValue", "65535"}}},
        {"one end only", Special(none, none, 1.5), false, {}, {}, {{"", "valid_max", "1.5"}}},
    };
    for (const Case& c : cases) {
        TItems band = c.band;
        AddSpecialValueItems(c.special, c.fillAsItem, c.dataset, band);
        ASSERT_EQ(band.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < band.size(); ++i)
            EXPECT_EQ(band[i].Key + "=" + band[i].Value,
                      c.expected[i].Key + "=" + c.expected[i].Value)
                << c.what;
    }
}

}  // namespace
}  // namespace bowmend::gdal
