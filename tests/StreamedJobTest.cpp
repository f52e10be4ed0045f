// The streamed job against the whole-image job: the same bytes, warnings and errors for
// every kind of picture, class, phase, preview, Geometry, Nearest and size.

#include <gtest/gtest.h>

#include "BMPBuilder.h"
#include "JPEGFixtures.h"
#include "engine/job/CorrectionJob.h"
#include "engine/job/StreamedJob.h"

namespace bowmend::test {
namespace {

enum class TSource {
    Bmp24,
    BmpGrey,      // 8 bits with the grey ramp
    BmpPalette,   // 8 bits, 100 colours unlike any grey; higher indices show black
    BmpTopDown,   // 24 bits, rows stored top row first
    BmpGap,       // bfOffBits points past junk after the headers
    BmpShort,     // the last stored rows (the top ones) missing, one row cut in half
    BmpRepaired,  // 2080 wide, 8 bits, biSizeImage 0: the whole reading repairs it
    Bmp16,        // a display-only variant
    Jpeg,
    JpegGrey,
    JpegCmyk,
    JpegProgressive,
    JpegShort,    // the data ends early: rows at the bottom missing
    JpegDamaged,  // marker codes inside the coded data
};

bool IsBmp(TSource s) { return s <= TSource::Bmp16; }
bool Streams(TSource s) { return s != TSource::BmpRepaired && s != TSource::Bmp16; }

struct TCase {
    const char* Name;
    TSource Source;
    int Width, Height;
    const char* Class;
    int Phase = 3;
    bool Geometry = false;
    bool Preview = false;
    bool Nearest = false;
    int DarkRows = 0;  // black rows at the bottom of the source
};

std::vector<std::uint8_t> SourcePixels(const TCase& c, int channels) {
    const std::size_t row = static_cast<std::size_t>(c.Width) * channels;
    auto pixels = Pattern(row * c.Height, c.Width * 31u + c.Height);
    // Smooth areas too, so the blends meet every weight, not just noise.
    for (int y = 0; y < c.Height; ++y)
        for (std::size_t i = 0; i < row; i += 2)
            pixels[y * row + i] = static_cast<std::uint8_t>(i / channels + 3 * y);
    std::fill(pixels.end() - row * c.DarkRows, pixels.end(), 0);
    return pixels;
}

// The rows of a bottom-up file, each padded to 4 bytes.
std::vector<std::uint8_t> StoredRows(const std::vector<std::uint8_t>& pixels, std::size_t row,
                                     int height, bool bottomUp) {
    const std::size_t stride = (row + 3) / 4 * 4;
    std::vector<std::uint8_t> stored(stride * height, 0);
    for (int y = 0; y < height; ++y)
        std::copy_n(&pixels[y * row], row, &stored[(bottomUp ? height - 1 - y : y) * stride]);
    return stored;
}

std::vector<std::uint8_t> BmpFile(const TCase& c) {
    const bool eight = c.Source == TSource::BmpGrey || c.Source == TSource::BmpPalette ||
                       c.Source == TSource::BmpRepaired;
    const int channels = eight ? 1 : c.Source == TSource::Bmp16 ? 2 : 3;
    TBmpRecipe r;
    r.Width = c.Width;
    r.Height = c.Source == TSource::BmpTopDown ? -c.Height : c.Height;
    r.Bits = static_cast<std::uint16_t>(8 * channels);
    if (c.Source == TSource::BmpGrey) r.Table = GreyRamp();
    if (c.Source == TSource::BmpPalette) r.Table = TestPalette(100), r.ClrUsed = 100;
    if (c.Source == TSource::BmpRepaired) r.Table = TestPalette(256);
    if (c.Source == TSource::BmpGap) r.Gap = 24;
    r.Pixels = StoredRows(SourcePixels(c, channels), std::size_t(c.Width) * channels, c.Height,
                          c.Source != TSource::BmpTopDown);
    if (c.Source == TSource::BmpShort) r.Pixels.resize(r.Pixels.size() * 2 / 3 + 5);
    return BuildBmp(r);
}

std::vector<std::uint8_t> JpegFile(const TCase& c) {
    TJpegFixture f;
    f.Width = c.Width;
    f.Height = c.Height;
    f.Channels = c.Source == TSource::JpegGrey ? 1 : c.Source == TSource::JpegCmyk ? 4 : 3;
    f.Pixels = SourcePixels(c, f.Channels);
    f.Quality = 90;
    f.Progressive = c.Source == TSource::JpegProgressive;
    auto bytes = EncodeFixture(f);
    if (c.Source == TSource::JpegShort) bytes.resize(bytes.size() / 2);
    if (c.Source == TSource::JpegDamaged)
        for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 64; i += 2)
            bytes[i] = 0xFF, bytes[i + 1] = 0xC4;
    return bytes;
}

std::string WriteSource(const TTempDir& dir, const TCase& c) {
    const std::string path = dir.File(std::string("source") + (IsBmp(c.Source) ? ".bmp" : ".jpg"));
    WriteFileBytes(path, IsBmp(c.Source) ? BmpFile(c) : JpegFile(c));
    return path;
}

TJobOptions Options(const TCase& c, const std::string& output) {
    TJobOptions options;
    options.Resolution = ResolutionNamed(c.Class);
    options.Phase = c.Phase;
    options.Geometry = c.Geometry;
    options.Preview = c.Preview;
    options.Nearest = c.Nearest;
    options.Output = output;
    return options;
}

struct TOutcome {
    bool Streamed = false;
    TJobResult Job;
    std::vector<std::uint8_t> Bytes;
};

// RunCorrectionJob, noting whether the streamed way took the file.
TOutcome RunStreamed(const std::string& input, const TJobOptions& options, int threads) {
    TOutcome outcome;
    try {
        TPlan plan = PlanFile(input, options);
        outcome.Streamed = RunStreamedJob(plan, BatchHooks(threads), outcome.Job);
    } catch (const std::exception& e) {
        outcome.Streamed = true;
        outcome.Job.Error = e.what();
    }
    if (!outcome.Streamed) outcome.Job = RunWholeCorrectionJob(input, options, BatchHooks(threads));
    if (outcome.Job.Written) outcome.Bytes = ReadFileBytes(options.Output);
    return outcome;
}

TOutcome RunWhole(const std::string& input, const TJobOptions& options) {
    TOutcome outcome;
    outcome.Job = RunWholeCorrectionJob(input, options, BatchHooks(2));
    if (outcome.Job.Written) outcome.Bytes = ReadFileBytes(options.Output);
    return outcome;
}

void ExpectSame(const TOutcome& streamed, const TOutcome& whole) {
    EXPECT_EQ(streamed.Job.Written, whole.Job.Written);
    EXPECT_EQ(streamed.Job.Error, whole.Job.Error);
    EXPECT_EQ(streamed.Job.Warning, whole.Job.Warning);
    EXPECT_EQ(streamed.Job.Chosen.Settings.Resolution, whole.Job.Chosen.Settings.Resolution);
    EXPECT_EQ(streamed.Job.Chosen.Settings.Phase, whole.Job.Chosen.Settings.Phase);
    ASSERT_EQ(streamed.Bytes.size(), whole.Bytes.size());
    EXPECT_TRUE(streamed.Bytes == whole.Bytes) << "the files differ";
}

TEST(StreamedJob, WritesWhatTheWholeImageJobWrites) {
    using S = TSource;
    const TCase cases[] = {
        {"250m phase 3", S::Bmp24, 130, 130, "250m"},
        {"250m phase 0", S::Jpeg, 130, 130, "250m", 0},
        {"250m Geometry", S::Jpeg, 150, 90, "250m", 3, true},
        {"first band skipped, phase 25", S::Bmp24, 120, 120, "250m", 25},
        {"last band ends on the last row", S::Bmp24, 120, 117, "250m", 3},
        {"dark-row repair from 15 rows up", S::Jpeg, 120, 117, "250m", 3, true},
        {"3 uncovered rows repaired", S::Bmp24, 120, 120, "250m", 3},
        {"dark source rows at the bottom", S::Bmp24, 150, 130, "1km", 0, false, false, false, 20},
        {"dark rows, 99 wide: no repair", S::Bmp24, 99, 130, "1km", 0, false, false, false, 9},
        {"dark rows, 99 high: no repair", S::Bmp24, 130, 99, "500m", 0, false, false, false, 9},
        {"no band at all", S::Bmp24, 50, 30, "250m", 3},
        {"500m phase 0", S::Jpeg, 301, 77, "500m", 0},
        {"1km phase 39", S::BmpTopDown, 203, 64, "1km", 39, true},
        {"2km phase 2", S::Bmp24, 97, 53, "2km", 2},
        {"2km phase 3: first band skipped", S::Bmp24, 97, 53, "2km", 3, true},
        {"preview leaves outer bands white", S::Bmp24, 60, 200, "2km", 3, false, true},
        {"preview with Geometry", S::Jpeg, 60, 360, "250m", 3, true, true},
        {"Nearest with Geometry", S::Bmp24, 140, 100, "1km", 7, true, false, true},
        {"Nearest preview", S::JpegGrey, 140, 240, "2km", 1, false, true, true},
        {"4km: a copy", S::Bmp24, 33, 21, "4km", 3, true},
        {"4km copy of a palette", S::BmpPalette, 33, 21, "4km", 3, true},
        {"one column: a copy", S::Bmp24, 1, 50, "250m", 3, true},
        {"one column JPEG", S::Jpeg, 1, 50, "1km", 3, true},
        {"two columns", S::Bmp24, 2, 50, "2km", 3, true},
        {"grey BMP", S::BmpGrey, 101, 111, "1km", 3, true},
        {"palette BMP", S::BmpPalette, 101, 111, "1km", 3, true},
        {"palette BMP, Nearest", S::BmpPalette, 101, 111, "500m", 5, false, false, true},
        {"bfOffBits gap", S::BmpGap, 64, 80, "1km", 3},
        {"BMP cut short", S::BmpShort, 120, 130, "1km", 3, true},
        {"grey JPEG", S::JpegGrey, 211, 130, "1km", 3, true},
        {"CMYK JPEG", S::JpegCmyk, 133, 90, "500m", 3, true},
        {"progressive JPEG", S::JpegProgressive, 200, 150, "1km", 3, true},
        {"JPEG cut short", S::JpegShort, 160, 160, "1km", 3, true},
        {"damaged JPEG", S::JpegDamaged, 160, 160, "1km", 3, true},
        {"10900 wide: the library rule", S::Bmp24, 10900, 12, "2km", 1},
        {"10901 wide: pixel by pixel", S::Bmp24, 10901, 12, "2km", 1},
        {"10901 wide with Geometry", S::Jpeg, 10901, 12, "2km", 2, true},
        {"10901 wide, Nearest", S::Bmp24, 10901, 12, "2km", 1, false, false, true},
        {"10901 wide grey: the library rule", S::BmpGrey, 10901, 12, "2km", 1},
        {"8192 wide: the early orbit", S::Jpeg, 8192, 45, "250m", 3, true},
        {"repaired BMP goes the whole way", S::BmpRepaired, 2080, 12, "2km", 3, true},
        {"16-bit BMP goes the whole way", S::Bmp16, 40, 30, "2km", 3, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string input = WriteSource(dir, c);
        const std::string ext = IsBmp(c.Source) ? ".bmp" : ".jpg";
        const TOutcome whole = RunWhole(input, Options(c, dir.File("whole" + ext)));
        ASSERT_TRUE(whole.Job.Written) << whole.Job.Error;
        for (int threads : {1, 2}) {
            SCOPED_TRACE(testing::Message() << threads << " threads");
            const TOutcome streamed =
                RunStreamed(input, Options(c, dir.File("streamed" + ext)), threads);
            EXPECT_EQ(streamed.Streamed, Streams(c.Source));
            ExpectSame(streamed, whole);
        }
    }
}

// The warning of a JPEG's run, the whole image's and the streamed one's alike.
std::string WarningOfBothRuns(const TCase& picture, const std::vector<std::uint8_t>& bytes) {
    TTempDir dir;
    WriteFileBytes(dir.File("source.jpg"), bytes);
    const TOutcome whole =
        RunWhole(dir.File("source.jpg"), Options(picture, dir.File("whole.jpg")));
    EXPECT_TRUE(whole.Job.Written) << whole.Job.Error;
    ExpectSame(RunStreamed(dir.File("source.jpg"), Options(picture, dir.File("streamed.jpg")), 2),
               whole);
    return whole.Job.Warning;
}

// A file read all the same although damaged says so, both ways alike: a progressive
// file cut anywhere after its first scan began, coded data the decoder warns of; a
// file that lacks only its end marker is whole.
TEST(StreamedJob, DamageReadPastIsSaid) {
    const TCase picture{"picture", TSource::Jpeg, 160, 160, "1km", 3, true};
    TJpegFixture f;
    f.Width = f.Height = 160;
    f.Pixels = SourcePixels(picture, 3);
    f.Quality = 90;
    const auto baseline = EncodeFixture(f);
    f.Progressive = true;
    const auto progressive = EncodeFixture(f);
    const std::string endsEarly = "the file ends early: ", damaged = "the file is damaged: ";
    struct Case {
        std::string Name;
        std::vector<std::uint8_t> Bytes;
        std::string Says;  // the warning's beginning; empty: none at all
    };
    std::vector<Case> cases = {
        {"baseline, whole", baseline, ""},
        {"baseline without its end marker", {baseline.begin(), baseline.end() - 2}, ""},
        {"progressive, whole", progressive, ""},
        {"progressive without its end marker", {progressive.begin(), progressive.end() - 2}, ""},
        {"baseline cut", {baseline.begin(), baseline.begin() + baseline.size() / 2}, endsEarly},
    };
    // 48 one bits in a row: no Huffman code is that long. Near the end of the data, where
    // libjpeg-turbo decodes bit by bit and says so (its fast way takes a bad code for 0).
    auto badCode = baseline;
    const std::size_t near = baseline.size() - 200;
    for (std::size_t i = near; i < near + 12; i += 2) badCode[i] = 0xFF, badCode[i + 1] = 0;
    cases.push_back({"bad Huffman code", badCode, damaged + "Corrupt JPEG data: bad Huffman code"});
    const std::size_t first = ScanOffsets(progressive).front();
    for (int percent = 15; percent <= 95; percent += 10) {
        const std::size_t cut = first + (progressive.size() - first) * percent / 100;
        cases.push_back({"progressive cut at " + std::to_string(percent) + " %",
                         {progressive.begin(), progressive.begin() + cut},
                         "either"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string said = WarningOfBothRuns(picture, c.Bytes);
        if (c.Says.empty())
            EXPECT_EQ(said, "");
        else if (c.Says == "either")
            EXPECT_TRUE(said.starts_with(endsEarly) ||
                        said == damaged + "Premature end of JPEG file")
                << said;
        else
            EXPECT_TRUE(said.starts_with(c.Says)) << said;
    }
}

// Three bytes changed in the coded data, or bytes no code needs before the end marker:
// every fault the decoder finds is said, both ways alike, wherever it lies in the scan
// (libjpeg-turbo's fast way through the codes says nothing of a bad one, and stray bytes
// show only when the data is read to its end marker).
TEST(StreamedJob, EveryFaultTheDecoderFindsIsSaid) {
    const TCase picture{"picture", TSource::Jpeg, 320, 240, "1km", 3};
    TJpegFixture f;
    f.Width = picture.Width;
    f.Height = picture.Height;
    f.Pixels = SourcePixels(picture, 3);
    f.Quality = 90;
    const auto valid = EncodeFixture(f);
    const std::size_t data = ScanOffsets(valid).front() + 14;  // past the scan's header
    const std::size_t end = valid.size() - 2;                  // the end marker
    struct Case {
        std::string Name;
        std::vector<std::uint8_t> Bytes;
        std::string Says;  // a part of the warning
    };
    std::vector<Case> cases;
    // 48 one bits in a row (FF 00 is a byte of ones): no code of any table is that long.
    for (int percent : {3, 20, 50, 80}) {
        auto bytes = valid;
        const std::size_t at = data + (end - data) * percent / 100;
        for (std::size_t i = at; i < at + 12; i += 2) bytes[i] = 0xFF, bytes[i + 1] = 0x00;
        cases.push_back({"a bad code at " + std::to_string(percent) + " %", bytes,
                         "Corrupt JPEG data: bad Huffman code"});
    }
    // Changes that leave the codes valid and their count off: the scan ends before its
    // bytes do.
    for (int percent : {10, 40, 70, 95}) {
        auto bytes = valid;
        const std::size_t at = data + (end - data) * percent / 100;
        for (std::size_t i = at; i < at + 3; ++i) bytes[i] = 0x00;
        cases.push_back({"zeros at " + std::to_string(percent) + " %", bytes, "Corrupt JPEG data"});
    }
    auto stray = valid;
    stray.insert(stray.begin() + static_cast<std::ptrdiff_t>(end), 59, 0x5A);
    cases.push_back(
        {"59 bytes before the end marker", stray, "extraneous bytes before marker 0xd9"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string said = WarningOfBothRuns(picture, c.Bytes);
        EXPECT_TRUE(said.starts_with("the file is damaged: ") ||
                    said.starts_with("the file ends early: "))
            << said;
        if (said.starts_with("the file is damaged: ")) {
            EXPECT_NE(said.find(c.Says), std::string::npos) << said;
        }
    }
}

// Failures read the same both ways, and a file that cannot be read is reported as
// such whatever else would fail, as the whole job reads before it writes.
TEST(StreamedJob, FailsAsTheWholeImageJobFails) {
    struct TFailure {
        const char* Name;
        TSource Source;
        std::size_t Cut;     // bytes left of the file, 0 for all
        bool OutputIsInput;  // -o names the input itself
        bool NoFolder;       // -o names a file in a folder that is not there
    } failures[] = {
        {"JPEG cut in its headers", TSource::Jpeg, 100, false, false},
        {"JPEG cut in its headers, output folder missing", TSource::Jpeg, 100, false, true},
        {"BMP cut in its headers", TSource::Bmp24, 40, false, false},
        {"output is the input", TSource::Jpeg, 0, true, false},
        {"output is the input, BMP", TSource::Bmp24, 0, true, false},
        {"output folder missing", TSource::Bmp24, 0, false, true},
        {"output folder missing, JPEG", TSource::Jpeg, 0, false, true},
        {"damaged data, output folder missing", TSource::JpegDamaged, 0, false, true},
    };
    for (const TFailure& f : failures) {
        SCOPED_TRACE(f.Name);
        TTempDir dir;
        const TCase c{f.Name, f.Source, 300, 200, "1km", 3, true};
        const std::string input = WriteSource(dir, c);
        auto bytes = ReadFileBytes(input);
        if (f.Cut > 0) bytes.resize(f.Cut);
        WriteFileBytes(input, bytes);
        const std::string output = f.OutputIsInput ? input
                                   : f.NoFolder    ? dir.File("none/out.jpg")
                                                   : dir.File("out.jpg");
        const TOutcome whole = RunWhole(input, Options(c, output));
        ASSERT_FALSE(whole.Job.Written);
        ExpectSame(RunStreamed(input, Options(c, output), 2), whole);
        EXPECT_EQ(ReadFileBytes(input), bytes) << "the input was touched";
    }
}

}  // namespace
}  // namespace bowmend::test
