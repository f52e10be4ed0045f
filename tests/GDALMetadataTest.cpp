// Special values from the attributes science formats print: where each comes from when
// several places give one, and the numbers in the drivers' ways of printing arrays.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "raster/gdal/GDALMetadata.h"

namespace bowmend::gdal {
namespace {

// Braces, commas and spaces only separate numbers, while signs, points and exponents belong to
// them: "-1.5e3,+2.25" gives -1500 and 2.25. Words are passed over, so "band 2 of 5" gives 2 and
// 5, and text without a number gives an empty list.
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
    // Compared without tolerance: the text must carry enough digits to give back the same double,
    // for 0.1 as for 1e300.
    for (double v : {0.0, -1.0, 32767.0, 0.1, 5.099999908e-05, -9999.5, 1e300})
        EXPECT_EQ(NumbersIn(NumberText(v)), std::vector<double>{v}) << NumberText(v);
    // Whole numbers print without point or exponent, as in the "valid_range=0, 32767" expected
    // further down.
    EXPECT_EQ(NumberText(32767), "32767");
}

using TItems = std::vector<TMetadataItem>;
constexpr std::nullopt_t none = std::nullopt;

// "key=value;DOMAIN:key=value": tables of items on one line.
TItems Items(std::string_view text) {
    TItems items;
    while (!text.empty()) {
        // The last entry has no semicolon after it, so find gives npos and min turns that into the
        // end of the text.
        const auto end = std::min(text.find(';'), text.size());
        const std::string_view entry = text.substr(0, end);
        const auto colon = entry.find(':'), equals = entry.find('=');
        // A colon marks a domain only before the equals sign; later it is part of the value. In
        // "OTHER:_FillValue=1" the colon is at 5 and the equals sign at 16, so the key starts at 6
        // and the domain is "OTHER". Without a colon the key starts at 0 and the domain is empty.
        // Each entry needs an equals sign.
        const auto keyStart = colon < equals ? colon + 1 : 0;
        items.push_back({std::string(entry.substr(0, keyStart ? colon : 0)),
                         std::string(entry.substr(keyStart, equals - keyStart)),
                         std::string(entry.substr(equals + 1))});
        // Limited to what is left, because removing more than the view holds is undefined. After
        // the last entry the text is empty and the loop ends.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return items;
}

TSpecialValues Special(std::optional<double> fill, std::optional<double> min,
                       std::optional<double> max) {
    TSpecialValues special;
    special.Fill = fill, special.ValidMin = min, special.ValidMax = max;
    return special;
}

TEST(GdalMetadata, WhereTheSpecialValuesComeFrom) {
    // Fill and range as one dataset declares them for all its bands; the cases below set these
    // against what a band says itself.
    const char* l1b = "_FillValue=65535;valid_range=0, 32767";
    struct Case {
        const char* what;
        const char* band;
        std::optional<double> nodata;
        const char* dataset;
        TSpecialValues expected;
    } cases[] = {
        {"nothing anywhere", "", none, "", Special(none, none, none)},
        {"nodata alone", "", 0, "", Special(0, none, none)},
        {"the band's own _FillValue first", "_FillValue={-3}", 0, "_FillValue=9",
         Special(-3, none, none)},
        {"nodata before the dataset's _FillValue", "", 7, "_FillValue=9", Special(7, none, none)},
        {"the dataset's, as in MODIS L1B", "", none, l1b, Special(65535, 0, 32767)},
        {"the band's range first", "valid_min=5", none, l1b, Special(65535, 5, none)},
        {"valid_min and valid_max", "valid_min=-10;valid_max={10}", none, "",
         Special(none, -10, 10)},
        {"a range of one number says nothing", "valid_range=7", none, "",
         Special(none, none, none)},
        {"another domain holds no attributes", "OTHER:_FillValue=1", none, "",
         Special(none, none, none)},
        {"HDF5 puts the path first", "Data_rad__FillValue=4;Data_rad_valid_range=1 9", 0, "",
         Special(4, 1, 9)},
        {"but only for a band's own", "", none, "QA__FillValue=4;QA_valid_range=1 9",
         Special(none, none, none)},
    };
    for (const Case& c : cases) {
        // The fill comes from the band's item, then nodata, then the dataset's item. A range is
        // taken whole from one place: a band with only valid_min=5 gets no maximum, although the
        // dataset's range ends at 32767.
        const TSpecialValues s = SpecialValuesOf(Items(c.band), c.nodata, Items(c.dataset));
        // These are optionals, so a value found where none is expected fails as well.
        EXPECT_EQ(s.Fill, c.expected.Fill) << c.what;
        EXPECT_EQ(s.ValidMin, c.expected.ValidMin) << c.what;
        EXPECT_EQ(s.ValidMax, c.expected.ValidMax) << c.what;
    }
}

// An item is added only for what would otherwise be lost: a fill when fillAsItem is set, a range
// when neither the dataset nor the band states one already.
TEST(GdalMetadata, SpecialValuesBecomeItemsOnlyWhereNeeded) {
    const TSpecialValues range = Special(65535, 0, 32767);
    struct Case {
        const char* what;
        TSpecialValues special;
        bool fillAsItem;
        const char *dataset, *band, *expected;
    } cases[] = {
        {"a shared fill goes into nodata", Special(3, none, none), false, "", "", ""},
        {"a fill of its own", Special(3, none, none), true, "", "", "_FillValue=3"},
        {"a range", range, false, "", "", "valid_range=0, 32767"},
        {"a range the dataset declares", range, false, "valid_range=0, 32767", "", ""},
        {"the band's own words", range, true, "", "valid_min=0", "valid_min=0;_FillValue=65535"},
        {"one end only", Special(none, none, 1.5), false, "", "", "valid_max=1.5"},
    };
    for (const Case& c : cases) {
        TItems band = Items(c.band);
        // Changes band in place, adding after the items already there. With "valid_min=0" present,
        // the range 0 to 32767 adds nothing and only _FillValue=65535 follows.
        AddSpecialValueItems(c.special, c.fillAsItem, Items(c.dataset), band);
        const TItems expected = Items(c.expected);
        // Stops at a wrong count, as the loop indexes both lists by the size of one. Keys and
        // values are compared in order; domains are not.
        ASSERT_EQ(band.size(), expected.size()) << c.what;
        for (std::size_t i = 0; i < band.size(); ++i)
            EXPECT_EQ(band[i].Key + "=" + band[i].Value, expected[i].Key + "=" + expected[i].Value)
                << c.what;
    }
}

}  // namespace
}  // namespace bowmend::gdal
