// Science rasters streamed by rows against the whole-image job: the same file, byte for
// byte, for every sample type, band count, class, phase, Geometry, preview, Nearest,
// fill values and output format, with the rows made on a thread of their own and in
// turn; and the same failures. A run that asks the pixels for the class or phase is
// streamed too, and takes what the whole image's detection takes.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <span>

#include "GDALFixtures.h"
#include "TestFiles.h"
#include "engine/job/CorrectionJob.h"
#include "engine/job/StreamedJob.h"
#include "engine/samples/SampleTypes.h"
#include "raster/gdal/GDALFiles.h"
#include "tools/Swath.h"

namespace bowmend::test {
namespace {

struct TCase {
    TSampleType Type;
    int Bands, Width, Height;
    const char* Class;
    int Phase = 3;
    bool Geometry = false, Preview = false, Nearest = false;
    // Band 1 gets a fill value and a valid range where asked; a float band gets NaN.
    bool Special = false;
    const char* Output = "out.tif";
    std::vector<int> Bands_ = {};  // -b
    std::vector<std::string> CreationOptions = {};
    TImageKind Format = TImageKind::GeoTIFF;
};

std::string Named(const TCase& c) {
    std::string name = std::string(SampleTypeName(c.Type)) + " x" + std::to_string(c.Bands) + ", " +
                       std::to_string(c.Width) + " x " + std::to_string(c.Height) + ", " + c.Class +
                       " phase " + std::to_string(c.Phase);
    if (c.Geometry) name += ", geometry";
    if (c.Preview) name += ", preview";
    if (c.Nearest) name += ", nearest";
    if (c.Special) name += ", special values";
    name += std::string(", ") + c.Output;
    for (int b : c.Bands_) name += " -b " + std::to_string(b);
    for (const std::string& o : c.CreationOptions) name += " -co " + o;
    return name;
}

// Smooth areas beside noise, so the blends meet every weight.
TSampleImage Source(const TCase& c) {
    TSampleImage image = RandomSampleImage(c.Type, c.Bands, c.Width, c.Height,
                                           static_cast<unsigned>(c.Width * 31 + c.Height));
    WithSampleType(c.Type, [&](auto type) {
        using T = typename decltype(type)::type;
        for (int b = 0; b < c.Bands; ++b)
            for (int y = 0; y < c.Height; y += 2)
                for (int x = 0; x < c.Width / 2; ++x)
                    image.RowAs<T>(b, y)[x] = static_cast<T>((x + 3 * y + 17 * b) % 120);
    });
    if (c.Special && c.Bands > 1) {
        TSpecialValues& special = image.BandInfo[1].Special;
        special.Fill = 7;
        special.ValidMin = 2;
        special.ValidMax = 100;
    }
    image.Georeference.Transform = {{10, 0.25, 0, 50, 0, -0.25}};
    SetMetadataItem(image.Metadata, "source_note", "kept");
    return image;
}

TJobOptions Options(const TCase& c, const std::string& output) {
    TJobOptions options;
    ParseClassText(c.Class, options);
    options.Phase = c.Phase;
    options.Geometry = c.Geometry;
    options.Preview = c.Preview;
    options.Nearest = c.Nearest;
    options.Output = output;
    options.Bands = c.Bands_;
    options.CreationOptions = c.CreationOptions;
    if (c.Format != TImageKind::GeoTIFF) options.Format = c.Format;
    return options;
}

TJobResult Streamed(const std::string& path, const TJobOptions& options, int threads) {
    TPlan plan = PlanFile(path, options);
    TJobResult job;
    EXPECT_TRUE(RunStreamedJob(plan, BatchHooks(threads), job)) << "left to the whole job";
    return job;
}

const TCase Cases[] = {
    {TSampleType::UInt16, 2, 300, 600, "250m", 3},
    {TSampleType::UInt16, 2, 300, 600, "250m", 0, true, false, false, true},
    // Heights of whole scans at phase 0, as Level 1B fields are.
    {TSampleType::UInt16, 2, 310, 520, "250m", 0, false, false, false, true},
    {TSampleType::Int16, 15, 90, 300, "1km", 0, true},
    {TSampleType::UInt16, 5, 120, 340, "500m", 11, false, true},
    {TSampleType::Float32, 2, 200, 410, "1km", 7, true, false, false, true},
    {TSampleType::Float64, 1, 150, 300, "2km", 4, false, false, true},
    {TSampleType::Int32, 2, 130, 290, "500m", 39, true, true, true, true},
    {TSampleType::UInt32, 1, 100, 260, "1km", 2},
    {TSampleType::Int8, 2, 100, 300, "1km", 5, true},
    // 8 bits without special values go the picture way: one, two, three and four bands.
    {TSampleType::UInt8, 1, 300, 600, "250m", 3, true},
    {TSampleType::UInt8, 2, 200, 400, "1km", 0, false, true},
    {TSampleType::UInt8, 3, 300, 600, "250m", 0, true, false, true},
    {TSampleType::UInt8, 4, 150, 330, "500m", 9},
    {TSampleType::UInt8, 2, 150, 330, "500m", 9, true, false, false, true},
    // No bands at all, one column, and images shorter than a scan.
    {TSampleType::UInt16, 2, 120, 300, "4km", 3},
    {TSampleType::UInt16, 2, 1, 300, "1km", 3},
    {TSampleType::Float32, 2, 100, 30, "250m", 3, false, false, false, true},
    {TSampleType::UInt8, 3, 100, 30, "250m", 3, true},
    // Other formats, creation options and bands.
    {TSampleType::UInt16, 3, 200, 400, "1km", 3, true, false, false, false, "out.png"},
    {TSampleType::UInt8, 1, 200, 300, "1km", 0, false, false, false, false, "out.png"},
    {TSampleType::UInt16, 4, 200, 400, "1km", 3, false, false, false, true, "out.tif", {4, 2}},
    {TSampleType::Int16,
     2,
     300,
     700,
     "250m",
     3,
     true,
     false,
     false,
     false,
     "out.tif",
     {},
     {"COMPRESS=LZW", "TILED=YES", "BLOCKYSIZE=128", "BLOCKXSIZE=128"}},
    {TSampleType::Float32,
     2,
     200,
     300,
     "1km",
     3,
     false,
     false,
     false,
     false,
     "out.tif",
     {},
     {"COMPRESS=NONE", "INTERLEAVE=PIXEL"}},
    {TSampleType::UInt16,
     2,
     300,
     600,
     "250m",
     3,
     true,
     false,
     false,
     true,
     "out.tif",
     {},
     {},
     TImageKind::Cog},
};

TEST(SampleStream, WritesWhatTheWholeImageJobWrites) {
    TTempDir dir;
    for (const TCase& c : Cases) {
        SCOPED_TRACE(Named(c));
        const std::string source = dir.File("source.tif");
        WriteGdalImage(Source(c), source, TGdalFormat::GeoTIFF);
        const std::string whole = dir.File("whole." + std::string(c.Output));
        const TJobResult reference =
            RunWholeCorrectionJob(source, Options(c, whole), BatchHooks(2));
        ASSERT_TRUE(reference.Written) << reference.Error;
        const auto expected = ReadFileBytes(whole);
        for (const int threads : {1, 2}) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            const std::string streamed = dir.File("streamed." + std::string(c.Output));
            const TJobResult job = Streamed(source, Options(c, streamed), threads);
            ASSERT_TRUE(job.Written) << job.Error;
            EXPECT_EQ(job.Warning, reference.Warning);
            EXPECT_EQ(job.Chosen.Settings.Phase, reference.Chosen.Settings.Phase);
            EXPECT_TRUE(ReadFileBytes(streamed) == expected) << "the files differ";
        }
    }
}

// Failures as the whole job's: a band the file lacks, a damaged file, an output that
// cannot be made.
TEST(SampleStream, FailsAsTheWholeImageJobFails) {
    TTempDir dir;
    const std::string source = dir.File("source.tif");
    WriteGdalImage(RandomSampleImage(TSampleType::UInt16, 2, 100, 300, 1), source,
                   TGdalFormat::GeoTIFF);
    // The first part of a file whose data ends early.
    const auto bytes = ReadFileBytes(source);
    WriteFileBytes(dir.File("cut.tif"), std::span(bytes).first(bytes.size() * 2 / 3));

    struct TFailure {
        std::string Input, Output;
        std::vector<int> Bands;
    } failures[] = {
        {source, dir.File("a.tif"), {3}},
        {dir.File("cut.tif"), dir.File("b.tif"), {}},
        {source, dir.File("missing/c.tif"), {}},
        {dir.File("cut.tif"), dir.File("missing/d.tif"), {}},
    };
    for (const TFailure& f : failures) {
        SCOPED_TRACE(f.Input + " -> " + f.Output);
        TJobOptions options;
        ParseClassText("1km", options);
        options.Output = f.Output;
        options.Bands = f.Bands;
        // Given, and asked of the pixels, which reads the file once more.
        for (const std::optional<int> phase :
             {std::optional<int>(DefaultPhase), std::optional<int>()}) {
            SCOPED_TRACE(phase ? "phase given" : "phase from the pixels");
            options.Phase = phase;
            const TJobResult whole = RunWholeCorrectionJob(f.Input, options, BatchHooks(2));
            ASSERT_FALSE(whole.Written);
            for (const int threads : {1, 2}) {
                TPlan plan = PlanFile(f.Input, options);
                TJobResult job;
                try {
                    RunStreamedJob(plan, BatchHooks(threads), job);
                    ADD_FAILURE() << "written";
                } catch (const Exception& e) {
                    EXPECT_EQ(std::string(e.what()), whole.Error);
                    EXPECT_EQ(e.Kind(), whole.ErrorKind);
                }
            }
        }
    }
}

// A swath whose phase the detection finds, as samples of other types: band b is the grey
// level, plus 3 b, times Scale plus Offset, so that only the display stretch brings it
// back to what the detection judges.
struct TAskedCase {
    TSampleType Type;
    int Bands = 1, Rows = 200;
    const char* Class = "1km";
    const char* Phase = "";  // "" asks the pixels where nothing names it
    double Scale = 1, Offset = 0;
    bool Special = false;  // a fill value on band 1, and NaN in floats
    int CropLeft = 0;      // a width that names no class
    tools::TSceneKind Scene = tools::TSceneKind::Ground;
};

std::string Named(const TAskedCase& c) {
    return std::string(SampleTypeName(c.Type)) + " x" + std::to_string(c.Bands) + ", " +
           std::to_string(c.Rows) + " rows, class " + c.Class + ", phase '" + c.Phase + "'" +
           (c.Special ? ", special values" : "") + ", crop " + std::to_string(c.CropLeft);
}

constexpr int AskedPhase = 7;

TSampleImage SwathSamples(const TAskedCase& c) {
    tools::TSwathOptions options;
    tools::SetResolution(options.Model, "1km");
    options.Rows = c.Rows;
    options.Supersample = 1;
    options.Phase = AskedPhase;
    options.Grey = true;
    options.Scene = c.Scene;
    options.Noise = 2;
    options.CropLeft = c.CropLeft;
    TExtBitmap picture;
    tools::MakeSwath(options, picture);
    TSampleImage image;
    image.Allocate(picture.Width(), picture.Height(), c.Bands, c.Type);
    WithSampleType(c.Type, [&](auto type) {
        using T = typename decltype(type)::type;
        for (int b = 0; b < c.Bands; ++b)
            for (int y = 0; y < image.Height(); ++y)
                for (int x = 0; x < image.Width(); ++x) {
                    const double grey = picture.ScanLine(y)[x] + 3 * b;
                    image.RowAs<T>(b, y)[x] = static_cast<T>(grey * c.Scale + c.Offset);
                }
        if (c.Special && std::is_floating_point_v<T>)
            for (int y = 0; y < image.Height(); y += 3)
                image.RowAs<T>(0, y)[y % image.Width()] = NAN;
    });
    if (c.Special) image.BandInfo[0].Special.Fill = c.Offset + 40 * c.Scale;
    return image;
}

TJobOptions AskedOptions(const TAskedCase& c, const std::string& output) {
    TJobOptions options;
    ParseClassText(c.Class, options);
    if (*c.Phase) ParsePhaseText(c.Phase, options);
    options.Output = output;
    return options;
}

const TAskedCase AskedCases[] = {
    {TSampleType::UInt16, 2, 200, "1km", "", 150, 1000},
    {TSampleType::UInt16, 2, 200, "1km", "", 150, 1000, true},
    {TSampleType::Int16, 3, 200, "detect", "", 70, -9000, true},
    // Rows enough for the detection's windows, and floats enough to be measured from a
    // spread of samples.
    {TSampleType::Float32, 1, 2700, "1km", "", 0.013, -0.7, true},
    {TSampleType::Float64, 2, 200, "1km", "detect", 0.5, 3, true},
    {TSampleType::Int32, 1, 200, "auto", "", 3000, -100000, false, 17},
    {TSampleType::UInt32, 2, 200, "auto", "", 90, 4},
    {TSampleType::Int8, 1, 200, "1km", "", 0.4, -60},
    // 8 bits of one or three bands show as they are; of two, stretched.
    {TSampleType::UInt8, 1, 200, "1km"},
    {TSampleType::UInt8, 3, 200, "auto"},
    {TSampleType::UInt8, 2, 200, "1km", "", 0.5, 40},
    {TSampleType::UInt16, 1, 200, "1km", "", 150, 1000, false, 0, tools::TSceneKind::Sea},
};

TEST(SampleStream, AsksThePixelsAsTheWholeImageJobDoes) {
    TTempDir dir;
    int found = 0;
    for (const TAskedCase& c : AskedCases) {
        SCOPED_TRACE(Named(c));
        const std::string source = dir.File("source.tif");
        WriteGdalImage(SwathSamples(c), source, TGdalFormat::GeoTIFF);
        const TJobResult reference =
            RunWholeCorrectionJob(source, AskedOptions(c, dir.File("whole.tif")), BatchHooks(2));
        ASSERT_TRUE(reference.Written) << reference.Error;
        const auto expected = ReadFileBytes(dir.File("whole.tif"));
        found += reference.Chosen.PhaseFrom == TSettingSource::Pixels &&
                 reference.Chosen.Settings.Phase == AskedPhase;
        for (const int threads : {1, 2}) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            const TJobResult job =
                Streamed(source, AskedOptions(c, dir.File("streamed.tif")), threads);
            ASSERT_TRUE(job.Written) << job.Error;
            EXPECT_EQ(ChoiceText(job.Chosen), ChoiceText(reference.Chosen));
            EXPECT_EQ(job.Warning, reference.Warning);
            EXPECT_TRUE(ReadFileBytes(dir.File("streamed.tif")) == expected) << "the files differ";
        }
        // The settings taken, given, make the same file.
        TJobOptions given = AskedOptions(c, dir.File("given.tif"));
        given.Resolution = reference.Chosen.Settings.Resolution;
        given.DetectClass = given.DetectPhase = false;
        given.Phase = reference.Chosen.Settings.Phase;
        ASSERT_TRUE(Streamed(source, given, 2).Written);
        EXPECT_TRUE(ReadFileBytes(dir.File("given.tif")) == expected) << "the files differ";
    }
    // The detection found the swath's phase, not only the default, in most of them.
    EXPECT_GE(found, 8);
}

}  // namespace
}  // namespace bowmend::test
