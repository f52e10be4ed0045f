// The correction of science samples against the rules written out once more here, in
// long double: the band step rounds, the Geometry step truncates, both held to the
// type's range; special values are never blended; rows no band covers take the fill
// value or the nearest covered row. 8-bit samples without special values come out as
// the picture path gives them.

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <span>
#include <tuple>

#include "BMPBuilder.h"
#include "engine/core/BowTieModel.h"
#include "engine/pictures/CorrectionRun.h"
#include "engine/pictures/Geometry.h"
#include "engine/samples/SampleCorrection.h"
#include "engine/samples/SampleGeometry.h"
#include "engine/samples/SampleTypes.h"
#include "platform/Exceptions.h"

namespace bowmend {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Tests that loop over this list run for whatever it holds, so a type added here is picked up by
// them, while the cases of MatchesTheModel name their types one by one and need their own lines.
constexpr TSampleType AllTypes[] = {TSampleType::UInt8, TSampleType::Int8,    TSampleType::UInt16,
                                    TSampleType::Int16, TSampleType::Float32, TSampleType::UInt32,
                                    TSampleType::Int32, TSampleType::Float64};

// Brings a model value into the range of T. For Int8, 130 becomes 127 and -200 becomes -128. The
// last cast to an integer type drops the fraction, so a caller that wants rounding must round
// before it calls.
template <class T>
T Limited(long double v) {
    if constexpr (std::is_floating_point_v<T>) {
        const long double max = std::numeric_limits<T>::max();
        // Only finite values are held at the largest one. An infinity or a NaN falls through to
        // the plain cast and stays what it is, since both are legitimate samples of a floating
        // type.
        if (std::isfinite(v) && std::abs(v) > max) return static_cast<T>(std::copysign(max, v));
        return static_cast<T>(v);
    } else {
        using L = std::numeric_limits<T>;
        // The clamp has to come before the cast: converting a floating value that does not fit an
        // integer type is undefined in C++.
        return static_cast<T>(std::clamp<long double>(v, L::min(), L::max()));
    }
}

// band: rounded halves to even; else truncated. Floats: in double, as the rule says;
// doubles whose difference overflows weighed one by one, and finite ones held finite.
template <class T>
T ModelBlend(T p0, T p1, float w, bool band) {
    if constexpr (std::is_floating_point_v<T>) {
        // The float weight is widened too, so the sum below is done in double. The difference of
        // two finite doubles can still overflow: from the lowest to the highest it is infinite.
        const double d = static_cast<double>(p1) - p0, wd = w;
        const bool finite = std::isfinite(p0) && std::isfinite(p1);
        // With an infinite d, p0 + wd * d would be infinite, or NaN at weight 0, even where the
        // true blend is a modest number. Weighing both ends apart avoids the difference: halfway
        // between the lowest and the highest double comes out as 0.
        const double v = finite && std::isinf(d) ? p0 * (1 - wd) + p1 * wd : p0 + wd * d;
        // Weights below 0 or past 1 can still carry finite samples to infinity. Limited would let
        // that infinity through, so it is swapped for the largest finite long double of the same
        // sign, which Limited then holds at the end of T.
        return Limited<T>(finite && std::isinf(v) ? std::copysign(LDBL_MAX, v) : v);
    }
    // The samples are widened before they are subtracted, because in T itself an unsigned
    // difference such as 10 - 20 would wrap round and a signed one could overflow.
    const long double v = p0 + static_cast<long double>(w) * (static_cast<long double>(p1) - p0);
    // With p0 = 10, p1 = 25 and w = 0.5 the blend is 17.5: the band step gives 18, the Geometry
    // step 17. Truncation goes towards zero, so -17.5 becomes -17. nearbyintl rounds halves to
    // even only in the default rounding mode.
    return Limited<T>(band ? std::nearbyintl(v) : std::truncl(v));
}

// Decides what two neighbouring samples give at weight w of the second. The order of the tests
// matters: nearest first, then special values and infinities, and only pairs of two ordinary
// samples reach ModelBlend.
template <class T>
T ModelPair(T p0, T p1, float w, const TSpecialValues& special, bool band, bool nearest) {
    // Nearest never asks whether a sample is special, it copies what it finds. A weight of exactly
    // 0.5 takes the first sample, and so does a negative weight, which the Geometry step can
    // produce left of column 0.
    if (nearest) return w > 0.5f ? p1 : p0;
    // Infinities are values, but never blended, as special values are not.
    const bool s0 = special.IsSpecial(p0) || std::isinf(static_cast<double>(p0)),
               s1 = special.IsSpecial(p1) || std::isinf(static_cast<double>(p1));
    // With nothing ordinary on either side the first sample wins whatever the weight, so fill
    // followed by an invalid value gives fill even at 0.7.
    if (s0 && s1) return p0;
    // The nearer sample is taken whole, so an ordinary sample next to fill either survives
    // unchanged or gives way to it. A mixture would be a number that neither the data nor the
    // special values contain.
    if (s0 || s1) return w > 0.5f ? p1 : p0;
    return ModelBlend(p0, p1, w, band);
}

// Normal priority, two threads, and whatever progress and busy hooks are given.
TCorrectionHooks Hooks(TProgress progress = {}, std::function<void(bool)> busy = {}) {
    TCorrectionHooks hooks = BatchHooks(2);
    hooks.Progress = std::move(progress);
    hooks.Busy = std::move(busy);
    return hooks;
}

// The caller's T has to be the sample type the image was allocated with. The tests get it from
// WithSampleType, called with that same type. Neither coordinate is checked.
template <class T>
T At(const TSampleImage& image, int band, int x, int y) {
    return image.RowAs<T>(band, y)[x];
}

// Compares the bytes instead of using ==, so a NaN matches a NaN with the same bits, which ==
// would deny, and 0.0 does not pass for -0.0.
template <class T>
bool Same(T a, T b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// One plane of model samples, row after row. Long double holds the values of the sample types used
// here exactly, 32-bit integers and doubles included, so the plane needs no type parameter and a
// cast back to T loses nothing.
struct TPlane {
    int Width = 0, Height = 0;
    std::vector<long double> Values;  // NaN where nothing was written
    long double& operator()(int x, int y) { return Values[std::size_t(y) * Width + x]; }
};

// The band walk of one band, in the model's own words.
template <class T>
TPlane ModelBands(const TSampleImage& source, int band, const TCorrectionSettings& settings) {
    // ScanHeight is dereferenced unchecked, so the settings must name a class that has a scan
    // height. The model cases keep to classes 0 to 3.
    const int w = source.Width(), h = source.Height(), s = *ScanHeight(settings.Resolution);
    const TSpecialValues& special = source.BandInfo[band].Special;
    TPlane m{w, h, std::vector<long double>(std::size_t(w) * h, NAN)};
    std::vector<bool> covered(h, false);
    // Rows outside the image are read as its first or last row. That is needed for the row below
    // the last one, and at the top when a band that begins above the image looks up a row before
    // row 0.
    const auto src = [&](int x, int y) { return At<T>(source, band, x, std::clamp(y, 0, h - 1)); };
    // Band k begins at k s - phase, is treated from half a scan above the image while its
    // own rows lie inside (the row below the last, read with weight 0, is the bottom
    // row), and a preview corrects the middle pass of the walk's ceil(h / s) + 2 and
    // four on either side.
    const int count = (h + s - 1) / s + 1;
    // The loop makes count + 1 passes. For 150 rows and scans of 10, count is 16 and k runs from 0
    // to 16; a preview then corrects passes 4 to 12 and copies the others.
    for (int k = 0; k <= count; ++k) {
        const int v = k * s - settings.Phase;
        // With s = 10 and phase 3, band 0 begins at -3 and is kept; with phase 7 it would begin at
        // -7, past half a scan, and rows 0 to 2 would stay uncovered. At the bottom a band must
        // fit whole: of 50 rows at phase 3, rows 47 to 49 are left over.
        if (v < -s / 2 || v + s > h) continue;
        // A band that begins above the image starts at the first of its rows that lies inside, so
        // v + i is never negative. At v = -3 that is band row 3, which lands on image row 0.
        for (int i = std::max(0, -v); i < s; ++i) {
            // Set before the preview branch, so rows a preview merely copies count as covered too
            // and are not overwritten with fill further down.
            covered[v + i] = true;
            for (int c = 0; c < w; ++c) {
                if (!settings.Full && std::abs(k - count / 2) > 4) {
                    m(c, v + i) = src(c, v + i);
                    continue;
                }
                // The position is counted in rows from the top of the band, so v is added when the
                // source is read. Its whole part picks the upper of two rows and the fraction is
                // the weight of the lower one. It comes from BowTieRow itself: the comparison
                // covers what is done with a position, not the position.
                const float y = BowTieRow(w, s, i, c);
                const int yt = static_cast<int>(y);
                m(c, v + i) = ModelPair(src(c, v + yt), src(c, v + yt + 1), y - yt, special, true,
                                        settings.Nearest);
            }
        }
    }
    // If no band was treated, find runs to the end and first equals h, which the choice below
    // tests for.
    const auto first = std::find(covered.begin(), covered.end(), true) - covered.begin();
    // Counts back from the bottom: with 50 rows covered down to row 46, three are passed over and
    // last is 46. If nothing is covered last is -1, but the test of first == h comes before it is
    // used.
    const auto last =
        h - 1 - (std::find(covered.rbegin(), covered.rend(), true) - covered.rbegin());
    // Bands follow each other without gaps, so uncovered rows lie only above first or below last.
    // A declared fill value goes before everything else, even when no row is covered at all.
    // Without one, such an image is copied from the source; otherwise the gap repeats the nearest
    // row as corrected, not as read.
    for (int r = 0; r < h; ++r)
        for (int c = 0; !covered[r] && c < w; ++c)
            m(c, r) = special.Fill ? static_cast<long double>(Limited<T>(*special.Fill))
                      : first == h ? static_cast<long double>(src(c, r))
                      : r < first  ? m(c, first)
                                   : m(c, last);
    return m;
}

// The second step of the model, fed with the plane ModelBands returns. The samples there have
// already been rounded and held to T, so the two steps lose precision one after the other, and
// special values arrive intact and can still be recognised.
template <class T>
TPlane ModelGeometry(TPlane& bands, const TSpecialValues& special,
                     const TCorrectionSettings& settings) {
    // One output column for each entry of the table, so its length is the width of the result. As
    // with BowTieRow, the positions themselves are taken from the engine and not worked out again.
    const std::vector<float> positions = ColumnTable(settings.Resolution, bands.Width);
    TPlane m{static_cast<int>(positions.size()), bands.Height,
             std::vector<long double>(positions.size() * bands.Height)};
    for (int r = 0; r < bands.Height; ++r)
        for (int k = 0; k < m.Width; ++k) {
            const float whole = std::trunc(positions[k]);
            // The left column stops at Width - 2 so that left + 1 exists, which takes at least two
            // columns. The weight is still counted from whole, not from left: in a plane 50 wide,
            // position 60.25 blends columns 48 and 49 with weight 0.25, and -0.75 gives columns 0
            // and 1 with weight -0.75.
            const int left = std::clamp(static_cast<int>(whole), 0, bands.Width - 2);
            m(k, r) = ModelPair(static_cast<T>(bands(left, r)), static_cast<T>(bands(left + 1, r)),
                                positions[k] - whole, special, false, settings.Nearest);
        }
    return m;
}

// Samples across the whole range of the type, with a share of special values.
template <class T>
void FillSamples(TSampleImage& image, unsigned seed, const TSpecialValues& special) {
    // The seed is fixed by the caller, so a run can be repeated. The expected values are worked
    // out from the same image, so they do not depend on which numbers a standard library draws.
    std::mt19937 random(seed);
    for (int b = 0; b < image.Bands(); ++b)
        for (int y = 0; y < image.Height(); ++y)
            for (T& v : std::span(image.RowAs<T>(b, y), image.Width())) {
                // Of sixteen picks, 0 stands for fill, 1 for a value just above the valid range
                // and 2 for NaN. A pick that does not apply to the type or to the declared values
                // leaves the random sample in place.
                const unsigned pick = random() % 16;
                // Floating samples, doubles too, are drawn as floats between -30000 and 30000;
                // integers take the low bits of the random number and so reach both ends of their
                // type.
                if constexpr (std::is_floating_point_v<T>)
                    v = std::uniform_real_distribution<float>(-3e4f, 3e4f)(random);
                else
                    v = static_cast<T>(random());
                if (pick == 0 && special.Fill) v = static_cast<T>(*special.Fill);
                // One past the limit is the closest integer that is already invalid: ValidMax
                // 32767 gives 32768.
                if (pick == 1 && special.ValidMax) v = static_cast<T>(*special.ValidMax + 1);
                if (pick == 2 && std::is_floating_point_v<T>) v = static_cast<T>(NaN);
            }
}

// The cases are brace lists in the order of these fields, so a new field belongs at the end, with
// a default. The resolution is an index that ResolutionAt turns into the class.
struct TModelCase {
    TSampleType type;
    TSpecialValues special;
    int resolution, phase, width, height;
    bool geometry = false, full = true, nearest = false;
};

// Runs one case through RemoveBowTie and compares both bands with the model sample by sample. A
// failed ASSERT leaves only this function, so the cases after it still run.
template <class T>
void ExpectModel(const TModelCase& c) {
    TSampleImage source, result;
    source.Allocate(c.width, c.height, 2, c.type);
    source.BandInfo[1].Special = c.special;
    // Both bands are sprinkled with the special values of the case, but only band 1 declares them.
    // In band 0 a 65535 is an ordinary number that has to be blended like its neighbours.
    FillSamples<T>(source, c.width * 31 + c.height, c.special);
    const TCorrectionSettings settings{.Resolution = ResolutionAt(c.resolution),
                                       .Phase = c.phase,
                                       .CorrectGeometry = c.geometry,
                                       .Full = c.full,
                                       .Nearest = c.nearest};
    RemoveBowTie(source, result, settings, Hooks());
    ASSERT_EQ(result.Type(), c.type);
    ASSERT_EQ(result.Bands(), 2);
    ASSERT_EQ(result.Width(), ResultWidth(c.width, settings));
    for (int b = 0; b < 2; ++b) {
        TPlane m = ModelBands<T>(source, b, settings);
        // The Geometry model reads the band plane and returns a new one, so m is replaced only
        // after it has been read to the end.
        if (c.geometry) m = ModelGeometry<T>(m, source.BandInfo[b].Special, settings);
        ASSERT_EQ(result.Width(), m.Width);
        // The unary plus in the message turns 8-bit samples into int, which would otherwise be
        // printed as characters.
        for (int y = 0; y < m.Height; ++y)
            for (int x = 0; x < m.Width; ++x)
                ASSERT_TRUE(Same(At<T>(result, b, x, y), static_cast<T>(m(x, y))))
                    << "band " << b << ", column " << x << ", row " << y << ": "
                    << +At<T>(result, b, x, y) << " instead of " << +static_cast<T>(m(x, y));
    }
}

TSpecialValues Special(std::optional<double> fill, std::optional<double> min = {},
                       std::optional<double> max = {}) {
    return {fill, min, max};
}

// Band 0 of each image has no special values, band 1 those of the case.
TEST(SampleCorrection, MatchesTheModel) {
    using enum TSampleType;
    // After the special values come the class, the phase, the width and the height, then the
    // switches for geometry, full and nearest.
    const TModelCase cases[] = {
        {UInt16, Special(65535, 0, 32767), 0, 3, 53, 130, true},
        {UInt16, Special({}), 1, 7, 61, 95, false},
        {Int16, Special(-32768), 2, 25, 40, 77, true},
        {Int16, Special({}, -1000, 1000), 3, 2, 29, 64, true, false},
        {Int8, Special({}), 2, 3, 33, 51, true},
        {UInt8, Special(0), 1, 3, 44, 70, true},
        {Float32, Special({}), 0, 3, 53, 130, true},
        {Float32, Special(-9999, -100, 25000), 2, 4, 40, 60, true},
        // Nearest, previews, and images too short for any band.
        {UInt16, Special(65535, 0, 32767), 0, 3, 53, 130, true, true, true},
        {Float32, Special(-9999), 2, 3, 40, 60, true, true, true},
        {UInt16, Special({}), 3, 2, 31, 150, false, false},
        {Int16, Special(7), 3, 2, 31, 150, true, false, true},
        {UInt16, Special({}), 0, 3, 30, 30, false},
        {Float32, Special(-1), 0, 3, 30, 30, true},
        // 32-bit integers and doubles, whose blends a double does not always hold.
        {UInt32, Special(4294967295, 0, 3e9), 0, 3, 53, 130, true},
        {Int32, Special(-2147483648.0), 2, 25, 40, 77, true},
        {Int32, Special({}, -1e9, 1e9), 1, 7, 61, 95, false, false},
        {Float64, Special({}), 0, 3, 53, 130, true},
        {Float64, Special(-9999, -100, 25000), 2, 4, 40, 60, true, true, true},
        // Heights of whole scans: the band that ends on the last row is treated too.
        {UInt16, Special(65535, 0, 32767), 0, 0, 53, 120, true},
        {UInt16, Special(65535, 0, 32767), 0, 0, 53, 120, true, true, true},
        {Int16, Special({}), 2, 0, 40, 80, false},
        {Float32, Special(-9999), 0, 5, 45, 115, true},
        {UInt8, Special(0), 3, 0, 30, 100, true, false},
        {Int32, Special({}), 1, 0, 33, 60, false, true, true},
    };
    for (const TModelCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << SampleTypeName(c.type) << ", class " << c.resolution << ", phase "
                     << c.phase << ", " << c.width << " x " << c.height << ", geometry "
                     << c.geometry << ", full " << c.full << ", nearest " << c.nearest);
        // The type is known only at run time here. WithSampleType calls the lambda with a tag
        // whose nested type is the matching C++ type, and that selects the ExpectModel to run.
        WithSampleType(c.type, [&](auto type) { ExpectModel<typename decltype(type)::type>(c); });
    }
}

// Column 0 of band rows 0 and 9 blends source rows 2 and 3 with a weight near 0.3, and
// rows 6 and 7 with one near 0.7. Fill 100, valid up to 120.
TEST(SampleCorrection, SpecialValuesAreNeverBlended) {
    enum TTake { First, Second, Blend };
    struct Case {
        const char* name;
        double p0, p1;
        TTake nearThird, nearTwoThirds;  // what weights near 0.3 and 0.7 give
        bool nearest = false;
    } cases[] = {
        {"real data", 10, 20, Blend, Blend},
        {"fill first", 100, 20, First, Second},
        {"fill second", 10, 100, First, Second},
        {"fill, then above the valid range", 100, 121, First, First},
        {"above the valid range, then fill", 121, 100, First, First},
        {"above the valid range first", 121, 20, First, Second},
        {"NaN first", NaN, 20, First, Second},
        {"NaN second", 10, NaN, First, Second},
        {"nearest, real data", 10, 20, First, Second, true},
        {"nearest, both special", 121, 100, First, Second, true},
    };
    const int width = 41, s = 10;
    // With phase 0 the first band begins at image row 0, so its band rows are image rows. Column 0
    // of row 0 reads from about 2.3 and of row 9 from about 6.7; taking off the whole rows leaves
    // the exact float weights for the expected blend.
    const float w3 = BowTieRow(width, s, 0, 0) - 2, w7 = BowTieRow(width, s, 9, 0) - 6;
    // Guards the table of cases: were the positions to move, other source rows would be read and
    // the expected choices would mean nothing.
    ASSERT_TRUE(w3 > 0.25f && w3 < 0.35f && w7 > 0.65f && w7 < 0.75f);
    for (const TSampleType type : AllTypes)
        for (const Case& c : cases) {
            // The sum is NaN as soon as one of the two is. Integer types cannot hold NaN, so they
            // skip those cases.
            if (std::isnan(c.p0 + c.p1) && !IsFloatSample(type)) continue;
            SCOPED_TRACE(testing::Message() << SampleTypeName(type) << ", " << c.name);
            TSampleImage source, result;
            source.Allocate(width, 21, 1, type);
            // The numbers of the cases, up to 121, fit the narrowest types as well; Int8 ends at
            // 127.
            source.BandInfo[0].Special = Special(100, {}, 120);
            WithSampleType(type, [&](auto t) {
                using T = typename decltype(t)::type;
                const T p0 = static_cast<T>(c.p0), p1 = static_cast<T>(c.p1);
                // Only these four samples of column 0 matter: result row 0 reads rows 2 and 3,
                // result row 9 reads rows 6 and 7.
                for (int row : {2, 6}) {
                    source.RowAs<T>(0, row)[0] = p0;
                    source.RowAs<T>(0, row + 1)[0] = p1;
                }
                RemoveBowTie(
                    source, result,
                    {.Resolution = TResolution::Class1km, .Phase = 0, .Nearest = c.nearest},
                    Hooks());
                for (auto [row, take, w] :
                     {std::tuple{0, c.nearThird, w3}, {9, c.nearTwoThirds, w7}}) {
                    // The choice comes from the table and not from ModelPair, so the rule for
                    // special values is checked apart from the model's own version of it. Real
                    // data, 10 and 20, gives about 13 in row 0 and 17 in row 9.
                    const T expected = take == First    ? p0
                                       : take == Second ? p1
                                                        : ModelBlend(p0, p1, w, true);
                    EXPECT_TRUE(Same(At<T>(result, 0, 0, row), expected))
                        << "row " << row << ": " << +At<T>(result, 0, 0, row) << " instead of "
                        << +expected;
                }
            });
        }
}

// Infinities are values: blending takes the nearer sample where one takes part, as it
// does for NaN, and nearest copies them; an image of one infinity comes out as it went
// in, in both steps. No special values are declared.
TEST(SampleCorrection, InfinitiesAreKeptAndNeverBlended) {
    constexpr double Inf = std::numeric_limits<double>::infinity();
    enum TTake { First, Second };
    struct Case {
        const char* name;
        double p0, p1;
        bool nearest = false;
    } cases[] = {
        {"+Inf first", Inf, 20},
        {"+Inf second", 10, Inf},
        {"-Inf first", -Inf, 20},
        {"+Inf, then -Inf", Inf, -Inf},
        {"both +Inf", Inf, Inf},
        {"nearest, +Inf first", Inf, 20, true},
        {"nearest, -Inf second", 10, -Inf, true},
    };
    const int width = 41, s = 10;
    const float w3 = BowTieRow(width, s, 0, 0) - 2, w7 = BowTieRow(width, s, 9, 0) - 6;
    ASSERT_TRUE(w3 > 0.25f && w3 < 0.35f && w7 > 0.65f && w7 < 0.75f);
    for (const TSampleType type : {TSampleType::Float32, TSampleType::Float64})
        WithSampleType(type, [&](auto t) {
            using T = typename decltype(t)::type;
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << SampleTypeName(type) << ", " << c.name);
                TSampleImage source, result;
                source.Allocate(width, 21, 1, type);
                const T p0 = static_cast<T>(c.p0), p1 = static_cast<T>(c.p1);
                for (int row : {2, 6}) {
                    source.RowAs<T>(0, row)[0] = p0;
                    source.RowAs<T>(0, row + 1)[0] = p1;
                }
                RemoveBowTie(
                    source, result,
                    {.Resolution = TResolution::Class1km, .Phase = 0, .Nearest = c.nearest},
                    Hooks());
                // Where both take part, the first, as for two special values.
                const bool both = std::isinf(c.p0) && std::isinf(c.p1);
                // Near 0.3 the first sample is the nearer one, and it is also the one taken when
                // both are infinite, so p0 is right in every case. Near 0.7 the two rules part.
                EXPECT_TRUE(Same(At<T>(result, 0, 0, 0), p0)) << +At<T>(result, 0, 0, 0);
                EXPECT_TRUE(Same(At<T>(result, 0, 0, 9), both ? p0 : p1))
                    << +At<T>(result, 0, 0, 9);
            }
            // Whole images of one infinity, every way.
            for (const double value : {Inf, -Inf})
                for (const bool geometry : {false, true})
                    for (const bool nearest : {false, true}) {
                        SCOPED_TRACE(testing::Message()
                                     << SampleTypeName(type) << ", all " << value << ", geometry "
                                     << geometry << ", nearest " << nearest);
                        TSampleImage source, result;
                        // With phase 3 and scans of 10 the last whole band ends at row 36. Rows 37
                        // to 39 repeat it, as no fill is declared, and so must be infinite too.
                        source.Allocate(60, 40, 1, type);
                        for (int y = 0; y < 40; ++y)
                            std::fill_n(source.RowAs<T>(0, y), 60, static_cast<T>(value));
                        RemoveBowTie(source, result,
                                     {.Resolution = TResolution::Class1km,
                                      .Phase = 3,
                                      .CorrectGeometry = geometry,
                                      .Nearest = nearest},
                                     Hooks());
                        // Blending two equal infinities would give NaN, since their difference is
                        // NaN. Counting the samples that kept their bits makes one failure of a
                        // bad image instead of thousands.
                        int kept = 0;
                        for (int y = 0; y < result.Height(); ++y)
                            for (int x = 0; x < result.Width(); ++x)
                                kept += Same(At<T>(result, 0, x, y), static_cast<T>(value));
                        EXPECT_EQ(kept, result.Width() * result.Height());
                    }
            // The Geometry step alone, against the model, with infinities among the samples.
            for (const bool nearest : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << SampleTypeName(type) << ", Geometry, nearest " << nearest);
                TSampleImage source, result;
                source.Allocate(50, 1, 1, type);
                FillSamples<T>(source, 9, Special({}));
                // Column 3 becomes -Inf and columns 4, 10 and 20 become +Inf. Positions 3.3 and
                // 3.7 thus fall between two infinities, the others up to 20.5 beside one, and
                // 30.25 away from them.
                for (int x : {3, 4, 10, 20})
                    source.RowAs<T>(0, 0)[x] = static_cast<T>(x % 2 ? -Inf : Inf);
                const std::vector<float> positions = {2.5f,  3.3f,  3.7f,  4.2f,  9.6f,
                                                      10.4f, 19.5f, 20.5f, 30.25f};
                result.Allocate(static_cast<int>(positions.size()), 1, 1, type);
                ResampleSampleColumns(source, result, positions, nearest, {}, 2);
                for (std::size_t k = 0; k < positions.size(); ++k) {
                    // These positions lie between 0 and 48, so the cast alone finds the left
                    // column and no clamp is needed.
                    const int left = static_cast<int>(positions[k]);
                    const T expected =
                        ModelPair(At<T>(source, 0, left, 0), At<T>(source, 0, left + 1, 0),
                                  positions[k] - left, Special({}), false, nearest);
                    EXPECT_TRUE(Same(At<T>(result, 0, static_cast<int>(k), 0), expected))
                        << "position " << positions[k] << ": "
                        << +At<T>(result, 0, static_cast<int>(k), 0) << " instead of " << +expected;
                }
            }
        });
}

// Positions below 0 reach beyond the first two samples, so the blend passes the
// type's ends and is held there; special values are taken whole.
TEST(SampleGeometry, TruncatesAndHoldsToTheTypesRange) {
    // For an image 50 wide: positions left of column 0, on a column, between two, on the last pair
    // and far beyond it.
    const std::vector<float> positions = {-0.75f, -0.3f, 0.0f,  0.5f,   0.4200439f, 1e-9f, 3.99999f,
                                          47.0f,  47.5f, 48.0f, 48.75f, 60.25f,     25.1f, 6.5f};
    for (const TSampleType type : AllTypes)
        for (const bool nearest : {false, true})
            WithSampleType(type, [&](auto t) {
                using T = typename decltype(t)::type;
                SCOPED_TRACE(testing::Message() << SampleTypeName(type) << ", nearest " << nearest);
                // lowest, not min: for floating types min is the smallest positive value.
                const T low = std::numeric_limits<T>::lowest(),
                        high = std::numeric_limits<T>::max();
                TSampleImage source, result;
                source.Allocate(50, 2, 1, type);
                source.BandInfo[0].Special = Special(7);
                FillSamples<T>(source, 5, source.BandInfo[0].Special);
                for (int y = 0; y < 2; ++y) {
                    source.RowAs<T>(0, y)[0 + y] = high;  // row 0 rises above, row 1 falls below
                    source.RowAs<T>(0, y)[1 - y] = low;
                    // Position 6.5 weighs columns 6 and 7 equally, and a tie goes to the first, so
                    // the fill value 7 has to come out whole.
                    source.RowAs<T>(0, y)[6] = 7;
                }
                result.Allocate(static_cast<int>(positions.size()), 2, 1, type);
                ResampleSampleColumns(source, result, positions, nearest, {}, 2);
                for (int y = 0; y < 2; ++y)
                    for (std::size_t k = 0; k < positions.size(); ++k) {
                        const float whole = std::trunc(positions[k]);
                        const int left = std::clamp(static_cast<int>(whole), 0, 48);
                        const T expected = ModelPair(
                            At<T>(source, 0, left, y), At<T>(source, 0, left + 1, y),
                            positions[k] - whole, source.BandInfo[0].Special, false, nearest);
                        ASSERT_TRUE(Same(At<T>(result, 0, static_cast<int>(k), y), expected))
                            << "row " << y << ", position " << positions[k] << ": "
                            << +At<T>(result, 0, static_cast<int>(k), y) << " instead of "
                            << +expected;
                    }
                // The first position, -0.75, checked without the model. For UInt8, row 0 would
                // reach 255 + 0.75 * 255 = 446.25 and is held at 255; row 1 would fall to -191.25
                // and is held at 0.
                EXPECT_EQ(At<T>(result, 0, 0, 0), high);
                if (!nearest) {
                    EXPECT_EQ(At<T>(result, 0, 0, 1), low);
                }
            });
}

// 8-bit samples without special values: exactly what the picture path gives a grey
// picture (one band, or each of two) or a colour picture (three bands, red first).
TEST(SampleCorrection, EightBitsAsThePicturePathGivesThem) {
    struct Case {
        int bands, height, resolution, phase;
        bool geometry, full, nearest = false;
    } cases[] = {
        {1, 120, 0, 3, false, true}, {1, 250, 0, 3, true, true},       {3, 120, 0, 3, false, true},
        {3, 250, 1, 25, true, true}, {3, 360, 0, 3, true, false},      {1, 360, 0, 3, false, false},
        {2, 117, 0, 3, true, true},  {3, 230, 2, 7, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.bands << " bands, " << c.height << " rows, class " << c.resolution
                     << ", phase " << c.phase << ", geometry " << c.geometry << ", full " << c.full
                     << ", nearest " << c.nearest);
        const int width = 130;
        const TCorrectionSettings settings{.Resolution = ResolutionAt(c.resolution),
                                           .Phase = c.phase,
                                           .CorrectGeometry = c.geometry,
                                           .Full = c.full,
                                           .Nearest = c.nearest};
        const TCorrectionHooks hooks = Hooks();
        // Three bands make one colour picture. One or two bands make as many grey pictures, each
        // corrected by itself and compared with its own band.
        const bool colour = c.bands == 3;
        std::vector<TExtBitmap> pictures(colour ? 1 : c.bands), expected(pictures.size());
        TSampleImage source, result;
        source.Allocate(width, c.height, c.bands, TSampleType::UInt8);
        for (std::size_t p = 0; p < pictures.size(); ++p) {
            test::RandomImage(pictures[p], colour ? TPixelFormat::pf24bit : TPixelFormat::pf8bit,
                              width, c.height, 40 + p);
            // The pixels of a colour picture are stored blue, green, red, while band 0 is red.
            // Column 5 of band 0 is therefore byte 3 * 5 + 2 = 17 of the row.
            for (int y = 0; y < c.height; ++y)
                for (int b = 0; b < (colour ? 3 : 1); ++b)
                    for (int x = 0; x < width; ++x)
                        source.Row(colour ? b : p, y)[x] =
                            pictures[p].ScanLine(y)[colour ? 3 * x + 2 - b : x];
            expected[p].SetBrushColor(clBlack);
            expected[p].SetSize(width, c.height);
            RemoveBowTie(pictures[p], expected[p], settings, hooks);
        }
        RemoveBowTie(source, result, settings, hooks);
        ASSERT_EQ(result.Width(), expected[0].Width());
        // Corrected pictures are read at three bytes a pixel, grey ones too, where the first byte
        // of the pixel is compared.
        for (int b = 0; b < c.bands; ++b)
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < result.Width(); ++x)
                    ASSERT_EQ(result.Row(b, y)[x],
                              expected[colour ? 0 : b].ScanLine(y)[3 * x + (colour ? 2 - b : 0)])
                        << "band " << b << ", row " << y << ", column " << x;
    }
}

// Without bands (class 4km, no class, one column) every plane comes back bit for bit,
// also with Geometry, with what the file said about itself.
TEST(SampleCorrection, WithoutBandsThePlanesComeBackBitForBit) {
    for (const TSampleType type : AllTypes)
        for (auto [resolution, width] : {std::pair{4, 60}, {-1, 60}, {0, 1}}) {
            SCOPED_TRACE(testing::Message() << SampleTypeName(type) << ", class " << resolution
                                            << ", " << width << " wide");
            TSampleImage source, result;
            source.Allocate(width, 50, 3, type);
            source.BandInfo[2].Special = Special(NaN, 0, 1000);
            source.BandInfo[1].Description = "EV_250_RefSB band 2";
            source.Metadata = {{"", "valid_range", "0, 32767"}};
            source.Georeference.Transform = std::array<double, 6>{1, 2, 3, 4, 5, 6};
            WithSampleType(type, [&](auto t) {
                FillSamples<typename decltype(t)::type>(source, 3, source.BandInfo[2].Special);
            });
            RemoveBowTie(source, result,
                         {.Resolution = ResolutionAt(resolution), .CorrectGeometry = true},
                         Hooks());
            ASSERT_EQ(result.Width(), width);
            ASSERT_EQ(result.Type(), type);
            // Comparing bytes rather than numbers lets NaN samples count as equal and would show
            // any change of a bit.
            for (int b = 0; b < 3; ++b)
                EXPECT_EQ(std::memcmp(result.Plane(b), source.Plane(b), source.PlaneBytes()), 0);
            EXPECT_EQ(result.BandInfo[1].Description, "EV_250_RefSB band 2");
            EXPECT_EQ(result.Metadata.size(), 1u);
            EXPECT_TRUE(result.Georeference.Transform.has_value());
        }
}

// A result past the cap is refused before it is allocated; pictures take three bytes
// a pixel on the way.
TEST(SampleCorrection, ResultsPastTheCapAreRefused) {
    // Both sources can be allocated, the first with 1,386,496,000 bytes and the second with
    // 900,000,000. It is the result, or the three bytes a pixel on the way to it, that goes too
    // far.
    struct Case {
        TSampleType type;
        int width, height, bands;
        bool geometry;
    } cases[] = {{TSampleType::Float32, 5416, 1000, 64, true},
                 {TSampleType::UInt8, 30000, 30000, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(SampleTypeName(c.type));
        TSampleImage source, result;
        source.Allocate(c.width, c.height, c.bands, c.type);
        // Any call of the busy hook sets this, whether it reports a start or an end. It has to
        // stay false, as the refusal comes before the work begins.
        bool busy = false;
        const TCorrectionHooks hooks = Hooks({}, [&](bool) { busy = true; });
        EXPECT_THROW(
            RemoveBowTie(source, result,
                         {.Resolution = TResolution::Class250m, .CorrectGeometry = c.geometry},
                         hooks),
            EInvalidGraphic);
        EXPECT_FALSE(busy);
        EXPECT_TRUE(result.Empty());
    }
}

// The same progress as a picture of that size, and one busy span however many bands.
TEST(SampleCorrection, ProgressAndBusyAsForPictures) {
    TExtBitmap picture, dest;
    test::RandomImage(picture, TPixelFormat::pf24bit, 120, 250, 9);
    dest.SetBrushColor(clBlack);
    dest.SetSize(120, 250);
    const TCorrectionSettings settings{.Resolution = TResolution::Class250m,
                                       .CorrectGeometry = true};
    // The pairs reported for the picture are the yardstick. Whole lists are compared, so the
    // number of reports and their order have to agree as well, although two threads are at work.
    std::vector<std::pair<int, int>> expected, progress;
    RemoveBowTie(picture, dest, settings,
                 Hooks([&](int p, int m) { expected.emplace_back(p, m); }));
    for (const TSampleType type : {TSampleType::UInt16, TSampleType::Float32}) {
        TSampleImage source, result;
        source.Allocate(120, 250, 4, type);
        // The list is shared by both types, so the reports of the first have to go before the
        // second run.
        progress.clear();
        std::vector<bool> busy;
        RemoveBowTie(source, result, settings,
                     Hooks([&](int p, int m) { progress.emplace_back(p, m); },
                           [&](bool on) { busy.push_back(on); }));
        EXPECT_EQ(progress, expected) << SampleTypeName(type);
        EXPECT_EQ(busy, (std::vector<bool>{true, false})) << SampleTypeName(type);
    }
    // 8-bit samples without special values are tried on their own, as their results match the
    // picture path; four bands must still give a single start and a single end.
    TSampleImage grey, result;
    grey.Allocate(120, 250, 4, TSampleType::UInt8);
    std::vector<bool> busy;
    RemoveBowTie(grey, result, settings, Hooks({}, [&](bool on) { busy.push_back(on); }));
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace bowmend
