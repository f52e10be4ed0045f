// An image corrected a part of its rows at a time gives, part by part, exactly the rows
// of the whole image's run: at both ends, across uncovered rows, previews, the dark-row
// repair of pictures, fill values and every sample type.

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "BMPBuilder.h"
#include "engine/job/ImageParts.h"
#include "engine/samples/SampleTypes.h"
#include "platform/Exceptions.h"

namespace bowmend {
namespace {

// Named uses these values as indexes into its list of words, so the two must keep the same order.
enum class TContent { Picture, Grey, Samples, Filled };

// PartCases fills the fields by position, so their order matters. Type shapes the data for the two
// sample contents; the bitmap contents ignore it, though Named still prints it.
struct TPartCase {
    TContent Content;
    TSampleType Type;
    int Resolution, Phase, Width, Height;
    bool Geometry = false, Full = true, Nearest = false;
};

// The same case and seed give the same input, so a failing case can be run again alone.
TInputImage Input(const TPartCase& c, unsigned seed) {
    TInputImage input;
    if (c.Content == TContent::Picture || c.Content == TContent::Grey) {
        // The dark rows set below overwrite part of this random content. For a height of 157 they
        // are rows 52 to 76 and 148 to 156.
        test::RandomImage(
            input.Image, c.Content == TContent::Grey ? TPixelFormat::pf8bit : TPixelFormat::pf24bit,
            c.Width, c.Height, seed);
        // Dark bottom rows, which the repair of pictures replaces, and dark rows in the
        // middle, which it must leave alone.
        for (int y = 0; y < c.Height; ++y)
            if (y >= c.Height - 9 || (y >= c.Height / 3 && y < c.Height / 3 + 25))
                std::memset(input.Image.ScanLine(y), 3, input.Image.Stride());
        input.Kind = TImageKind::Bmp;
        return input;
    }
    input.Kind = TImageKind::GeoTIFF;
    TSampleImage& samples = input.Samples;
    samples.Allocate(c.Width, c.Height, 2, c.Type);
    std::mt19937 random(seed);
    // Fills the samples byte by byte, whatever their type. Each byte is at most 96, or 0x60, so
    // the sign bit stays clear and no float can have the all-ones exponent of an infinity or NaN.
    for (int b = 0; b < 2; ++b)
        for (int y = 0; y < c.Height; ++y)
            for (int x = 0; x < samples.RowBytes(); ++x) samples.Row(b, y)[x] = random() % 97;
    // The fill value is copied from a sample of band 1, so at least that one sample counts as
    // fill. Band 0 is given no fill value here.
    if (c.Content == TContent::Filled)
        samples.BandInfo[1].Special.Fill = samples.Sample(1, 0, c.Height / 2);
    return input;
}

// Rows first .. last - 1 of the result, as bytes.
std::vector<std::uint8_t> Rows(const TCorrectedImage& image, int first, int last) {
    std::vector<std::uint8_t> bytes;
    const auto add = [&](const std::uint8_t* row, std::size_t size) {
        bytes.insert(bytes.end(), row, row + size);
    };
    for (int y = first; y < last; ++y) {
        if (!image.IsSamples) add(image.Image.ScanLine(y), image.Image.Stride());
        for (int b = 0; image.IsSamples && b < image.Samples.Bands(); ++b)
            add(image.Samples.Row(b, y), image.Samples.RowBytes());
    }
    return bytes;
}

// The source rows a part needs, copied out as a chunk of a lazy array would be.
TInputImage SourceRows(const TInputImage& input, TRowRange rows) {
    TInputImage part;
    part.Kind = input.Kind;
    const int count = rows.Last - rows.First;
    if (!input.IsSamples()) {
        part.Image.Allocate(input.Width(), count, input.Image.PixelFormat());
        // Pixels of an 8-bit image mean nothing without their palette, so it travels with the
        // rows.
        part.Image.SetPalette(input.Image.Palette());
        for (int y = 0; y < count; ++y)
            std::memcpy(part.Image.ScanLine(y), input.Image.ScanLine(rows.First + y),
                        input.Image.Stride());
        return part;
    }
    const TSampleImage& whole = input.Samples;
    part.Samples.Allocate(whole.Width(), count, whole.Bands(), whole.Type());
    // Carries the fill value along; without it a part would treat fill samples as data, unlike the
    // whole image.
    part.Samples.BandInfo = whole.BandInfo;
    for (int b = 0; b < whole.Bands(); ++b)
        for (int y = 0; y < count; ++y)
            std::memcpy(part.Samples.Row(b, y), whole.Row(b, rows.First + y), whole.RowBytes());
    return part;
}

// Corrects the image once as a whole, then span by span from only the rows SourceRowsFor asks for,
// and compares bytes. The spans must follow one another from row 0 to the full height.
void ExpectPartsGiveTheWhole(const TPartCase& c, const std::vector<TRowRange>& spans) {
    const TInputImage input = Input(c, c.Width + c.Height);
    const TCorrectionSettings settings{.Resolution = ResolutionAt(c.Resolution),
                                       .Phase = c.Phase,
                                       .CorrectGeometry = c.Geometry,
                                       .Full = c.Full,
                                       .Nearest = c.Nearest};
    const TCorrectionHooks hooks = BatchHooks(2);
    TCorrectedImage whole;
    CorrectInput(input, settings, hooks, whole);
    int next = 0;
    for (const TRowRange rows : spans) {
        SCOPED_TRACE(testing::Message() << "rows " << rows.First << " to " << rows.Last);
        // Rejects a gap or overlap between spans. An ASSERT leaves this helper but not the calling
        // loop, so the remaining cases still run.
        ASSERT_EQ(rows.First, next);
        next = rows.Last;
        const TRowRange source = SourceRowsFor(settings, c.Width, c.Height, rows);
        // The source may reach beyond the span on either side but must contain it.
        ASSERT_LE(source.First, rows.First);
        ASSERT_GE(source.Last, rows.Last);
        TCorrectedImage part;
        // The pair gives the place of the chunk's first row in the image and the full height,
        // which the chunk alone cannot tell.
        CorrectInputPart(SourceRows(input, source), {source.First, c.Height}, rows, settings, hooks,
                         part);
        ASSERT_EQ(part.IsSamples ? part.Samples.Height() : part.Image.Height(),
                  rows.Last - rows.First);
        // A part numbers its rows from 0 while the whole counts from the top of the image.
        // Comparing inside EXPECT_TRUE keeps a failure from printing thousands of bytes.
        EXPECT_TRUE(Rows(part, 0, rows.Last - rows.First) == Rows(whole, rows.First, rows.Last));
    }
    // Catches spans that stop short of the last row.
    EXPECT_EQ(next, c.Height);
}

// Trailing flags left out take the defaults of TPartCase. The third case, ending in true and
// false, has geometry on and is a preview without nearest.
const TPartCase PartCases[] = {
    {TContent::Picture, TSampleType::UInt8, 1, 3, 130, 157},
    {TContent::Picture, TSampleType::UInt8, 0, 39, 140, 410, true},
    {TContent::Grey, TSampleType::UInt8, 2, 7, 120, 230, true, false},
    {TContent::Picture, TSampleType::UInt8, 0, 0, 120, 400, false, false, true},
    {TContent::Samples, TSampleType::UInt8, 1, 25, 110, 170, true},
    {TContent::Samples, TSampleType::UInt16, 0, 3, 96, 330},
    {TContent::Filled, TSampleType::UInt16, 0, 25, 96, 330, true},
    {TContent::Samples, TSampleType::Int16, 3, 0, 64, 97, false, false},
    {TContent::Filled, TSampleType::Float32, 1, 9, 80, 203, true, true, true},
    {TContent::Samples, TSampleType::Float64, 2, 0, 70, 120},
    {TContent::Filled, TSampleType::Int32, 0, 39, 75, 260, true, false},
    // Heights of whole scans at phase 0: science samples treat the last band too.
    {TContent::Filled, TSampleType::UInt16, 0, 0, 96, 320, true},
    {TContent::Samples, TSampleType::Int16, 2, 0, 64, 120, false, false},
    {TContent::Grey, TSampleType::UInt8, 2, 0, 64, 120},
    // No bands at all, and an image shorter than one scan.
    {TContent::Samples, TSampleType::UInt16, 4, 3, 50, 60, true},
    {TContent::Picture, TSampleType::UInt8, 0, 3, 100, 30},
};

// Names the case in failure messages; flags at their default are left out.
std::string Named(const TPartCase& c) {
    const char* const contents[] = {"picture", "grey picture", "samples", "filled samples"};
    return std::string(contents[static_cast<int>(c.Content)]) + " of " +
           std::string(SampleTypeName(c.Type)) + ", class " + std::to_string(c.Resolution) +
           ", phase " + std::to_string(c.Phase) + ", " + std::to_string(c.Width) + " x " +
           std::to_string(c.Height) + (c.Geometry ? ", geometry" : "") +
           (c.Full ? "" : ", preview") + (c.Nearest ? ", nearest" : "");
}

TEST(ImageParts, SpansOfEverySizeGiveTheWholeImagesRows) {
    // The sizes run from a single row to 1000, which is more than the tallest case's 410 rows.
    for (const TPartCase& c : PartCases)
        for (const int rows : {1, 17, 40, 95, 1000}) {
            SCOPED_TRACE(Named(c) + ", spans of about " + std::to_string(rows) + " rows");
            const TCorrectionSettings settings{.Resolution = ResolutionAt(c.Resolution),
                                               .Phase = c.Phase};
            // The ranges are worked out from resolution and phase alone; the helper builds its own
            // settings with the remaining flags of the case.
            ExpectPartsGiveTheWhole(c, ResultRanges(settings, c.Height, rows));
        }
}

// Spans need not begin where bands begin: a part then reads a band above its rows.
TEST(ImageParts, SpansAnywhereGiveTheWholeImagesRows) {
    for (const TPartCase& c : PartCases) {
        SCOPED_TRACE(Named(c));
        std::vector<TRowRange> spans;
        for (int first = 0, k = 0; first < c.Height; ++k) {
            // The span lengths vary between 1 and 53 rows: the first four are 12, 41, 17 and 46,
            // giving spans that begin on rows 0, 12, 53 and 70. The last is cut at the height.
            const int last = std::min(c.Height, first + 1 + (k * 29 + 11) % 53);
            spans.push_back({first, last});
            first = last;
        }
        ExpectPartsGiveTheWhole(c, spans);
    }
}

// A request for 25 rows comes out as three scans, 30 rows. The first span adds the 7 rows before
// the first scan and ends at 37, the second at 67, and the 3 rows left after 97 join the third.
TEST(ImageParts, SpansBeginWhereBandsBegin) {
    const TCorrectionSettings settings{.Resolution = TResolution::Class1km, .Phase = 3};
    // Scans of 10 rows, the first beginning on row 7.
    EXPECT_EQ(ResultRanges(settings, 100, 25),
              (std::vector<TRowRange>{{0, 37}, {37, 67}, {67, 100}}));
    // At least a scan each; a short last span joins the one before.
    EXPECT_EQ(ResultRanges(settings, 58, 1),
              (std::vector<TRowRange>{{0, 17}, {17, 27}, {27, 37}, {37, 47}, {47, 58}}));
    // A size of 0 asks for one span over the whole image.
    EXPECT_EQ(ResultRanges(settings, 58, 0), (std::vector<TRowRange>{{0, 58}}));
    EXPECT_TRUE(ResultRanges(settings, 0, 10).empty());
    // A middle span reads the row below it and nothing above.
    EXPECT_EQ(SourceRowsFor(settings, 400, 1000, {407, 507}), (TRowRange{407, 508}));
}

TEST(ImageParts, APartWithoutTheRowsItNeedsIsRefused) {
    const TPartCase c{TContent::Samples, TSampleType::UInt16, 1, 3, 60, 200};
    const TInputImage input = Input(c, 1);
    const TCorrectionSettings settings{.Resolution = TResolution::Class1km, .Phase = 3};
    TCorrectedImage part;
    // Gives true when the call throws a usage error and false when it succeeds, so a success has
    // to reach the return after the catch.
    const auto refused = [&](TRowRange source, TRowRange rows) {
        try {
            CorrectInputPart(SourceRows(input, source), {source.First, c.Height}, rows, settings,
                             BatchHooks(1), part);
        } catch (const Exception& e) {
            return e.Kind() == TErrorKind::Usage;
        }
        return false;
    };
    // The result's last row is 96 and the row below it, 97, is needed; a source ending at 97 stops
    // just before it.
    EXPECT_TRUE(refused({60, 97}, {67, 97}));      // lacks the row below
    EXPECT_TRUE(refused({60, 120}, {50, 97}));     // rows outside the part
    EXPECT_TRUE(refused({60, 120}, {97, 97}));     // no rows
    // Scans begin on rows 7, 17 and so on, so the last whole one covers 187 to 196. Rows 198 and
    // 199 lie after it and copy from it, which is why a source from 190 is too short and one from
    // 187 will do.
    EXPECT_TRUE(refused({190, 200}, {198, 200}));  // lacks the covered rows they copy
    EXPECT_FALSE(refused({67, 98}, {67, 97}));
    EXPECT_FALSE(refused({187, 200}, {198, 200}));
}

TEST(ImageParts, DetectionNeedsTheWholeImage) {
    TJobOptions options;
    ParseClassText("detect", options);
    const TPlan plan = PlanImage("", TImageKind::GeoTIFF, options);
    try {
        // Detection is refused even though the width is given, because it has to look at the
        // pixels of the whole image.
        ChooseSettingsForWidth(plan, 1354);
        ADD_FAILURE() << "not refused";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Kind(), TErrorKind::Usage);
    }
    ParseClassText("auto", options);
    // In automatic mode the width is enough: 5416 is four times 1354, and it selects the 250 m
    // class.
    EXPECT_EQ(ChooseSettingsForWidth(PlanImage("", TImageKind::GeoTIFF, options), 5416)
                  .Settings.Resolution,
              TResolution::Class250m);
}

}  // namespace
}  // namespace bowmend
