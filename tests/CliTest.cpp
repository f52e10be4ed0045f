// bowmend-cli end to end on generated swaths, checked against properties of the
// correction rather than against earlier output.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "BMPBuilder.h"
#include "NonFiles.h"
#include "engine/job/ImageFiles.h"
#include "engine/job/InputReading.h"
#include "raster/image/ExtBitmap.h"

namespace bowmend::test {
namespace {

struct TCommand {
    int Status;
    std::string Output;  // stdout and stderr together
};

TCommand RunCli(const std::string& arguments) {
    TTempDir dir;
    const std::string log = dir.File("log");
    // A run that hangs fails instead of stopping the suite.
    const int raw = std::system(
        ("timeout 60 " + std::string(BOWMEND_CLI) + " " + arguments + " >" + log + " 2>&1")
            .c_str());
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
}

// A generated 1 km swath, 200 rows, as BMP and JPEG, made once for every test.
class CliTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        Dir = new TTempDir;
        for (const char* name : {"swath.bmp", "swath.1km.jpg"}) {
            const std::string cmd = std::string(BOWMEND_SWATHGEN) +
                                    " --resolution 1km --rows 200 --supersample 1 " +
                                    Dir->File(name);
            ASSERT_EQ(std::system(cmd.c_str()), 0);
        }
    }
    static void TearDownTestSuite() { delete Dir; }

    static TExtBitmap Load(const std::string& path) {
        TInputImage input;
        EXPECT_NO_THROW(OpenInputImage(path, input)) << path;
        return std::move(input.Image);
    }
    static TTempDir* Dir;
};
TTempDir* CliTest::Dir = nullptr;

bool SameRow(const TExtBitmap& a, int ya, const TExtBitmap& b, int yb) {
    return std::equal(a.ScanLine(ya), a.ScanLine(ya) + 3 * a.Width(), b.ScanLine(yb));
}

// Damage read past is said with or without -q, which quiets choices and progress only;
// the file is written all the same.
TEST_F(CliTest, DamageIsSaidEvenQuietly) {
    auto bytes = ReadFileBytes(Dir->File("swath.1km.jpg"));
    bytes.insert(bytes.end() - 2, 59, 0x5A);  // before the end marker
    WriteFileBytes(Dir->File("stray.jpg"), bytes);
    for (const char* quiet : {"", "-q "}) {
        const TCommand run = RunCli(std::string(quiet) + "--class 1km -o " +
                                    Dir->File("stray-out.jpg") + " " + Dir->File("stray.jpg"));
        EXPECT_EQ(run.Status, 0) << quiet << run.Output;
        EXPECT_NE(run.Output.find("stray.jpg: the file is damaged: Corrupt JPEG data: "),
                  std::string::npos)
            << quiet << run.Output;
        EXPECT_TRUE(std::filesystem::exists(Dir->File("stray-out.jpg")));
    }
}

TEST_F(CliTest, EveryClassGivesTheExpectedSize) {
    struct Case {
        const char* resolution;
        bool geometry;
        int width;
    } cases[] = {{"250m", false, 1354}, {"500m", true, 4662}, {"1km", true, 2332},
                 {"2km", true, 1166},   {"4km", true, 1354},  {"1km", false, 1354}};
    for (const Case& c : cases) {
        for (const char* input : {"swath.bmp", "swath.1km.jpg"}) {
            SCOPED_TRACE(testing::Message()
                         << input << ", " << c.resolution << ", geometry " << c.geometry);
            const std::string out = Dir->File(std::string("out-") + input);
            const TCommand run =
                RunCli(std::string("-q --class ") + c.resolution +
                       (c.geometry ? " --geometry" : "") + " -o " + out + " " + Dir->File(input));
            ASSERT_EQ(run.Status, 0) << run.Output;
            const TExtBitmap result = Load(out);
            EXPECT_EQ(result.Width(), c.width);
            EXPECT_EQ(result.Height(), 200);
            EXPECT_EQ(result.PixelFormat(), TPixelFormat::pf24bit);
        }
    }
}

TEST_F(CliTest, BmpResultKeepsTheCentreAndCopiesFor4km) {
    const std::string input = Dir->File("swath.bmp");
    ASSERT_EQ(RunCli("-q --class 1km --phase 3 " + input).Status, 0);
    const TExtBitmap source = Load(input), result = Load(Dir->File("swath.bowfix.bmp"));
    // Band rows at the swath centre are not moved; the bottom rows are repaired copies.
    // Bands start at -3, 7, ..., 187; the last ends on row 196.
    for (int y = 0; y < 197; ++y)
        for (int x : {676, 677})
            ASSERT_EQ(result.Pixel(x, y), source.Pixel(x, y)) << x << ", " << y;
    for (int y = 197; y < 200; ++y) EXPECT_TRUE(SameRow(result, y, result, 196)) << y;

    ASSERT_EQ(RunCli("-q --class 4km " + input).Status, 0);
    const TExtBitmap copy = Load(Dir->File("swath.bowfix.bmp"));
    for (int y = 0; y < 200; ++y) ASSERT_TRUE(SameRow(copy, y, source, y)) << y;
}

TEST_F(CliTest, MirroredInputGivesMirroredOutput) {
    TExtBitmap source = Load(Dir->File("swath.bmp")), mirror;
    mirror.SetSize(source.Width(), source.Height());
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x)
            mirror.SetPixel(source.Width() - 1 - x, y, source.Pixel(x, y));
    mirror.SaveToFile(Dir->File("mirror.bmp"));
    // The bands mirror exactly; the geometry's float positions and truncation only
    // to within one level.
    for (const auto& [geometry, tolerance] : {std::pair{"", 0}, std::pair{" --geometry", 1}}) {
        ASSERT_EQ(RunCli(std::string("-q --class 1km") + geometry + " " + Dir->File("swath.bmp") +
                         " " + Dir->File("mirror.bmp"))
                      .Status,
                  0);
        const TExtBitmap a = Load(Dir->File("swath.bowfix.bmp")),
                         b = Load(Dir->File("mirror.bowfix.bmp"));
        ASSERT_EQ(a.Width(), b.Width());
        const int w = a.Width();
        for (int y = 0; y < a.Height(); ++y)
            for (int x = 0; x < 3 * w; ++x) {
                const int mirrored = 3 * (w - 1 - x / 3) + x % 3;
                ASSERT_LE(std::abs(a.ScanLine(y)[x] - b.ScanLine(y)[mirrored]), tolerance)
                    << geometry << " byte " << x << ", row " << y;
            }
    }
}

TEST_F(CliTest, PreviewCorrectsOnlyTheMiddleBands) {
    ASSERT_EQ(RunCli("-q --class 2km --phase 0 --preview " + Dir->File("swath.bmp")).Status, 0);
    const TExtBitmap source = Load(Dir->File("swath.bmp")),
                     result = Load(Dir->File("swath.bowfix.bmp"));
    // 200 rows at s = 5: 41 bands, the middle one is 20; bands 16 to 24 are corrected.
    auto white = [&](int y) {
        const std::uint8_t* p = result.ScanLine(y);
        return std::all_of(p, p + 3 * result.Width(), [](std::uint8_t b) { return b == 255; });
    };
    EXPECT_TRUE(white(0));
    EXPECT_TRUE(white(79));
    EXPECT_FALSE(white(80));
    EXPECT_FALSE(white(124));
    EXPECT_TRUE(white(125));
    EXPECT_EQ(result.Pixel(676, 100), source.Pixel(676, 100));
}

// Categorical data: with --nearest a two-level picture keeps its two levels through the
// bands and the Geometry step; blending would make levels in between.
TEST_F(CliTest, NearestNeverMakesNewValues) {
    TExtBitmap mask;
    mask.SetPixelFormat(TPixelFormat::pf8bit);
    mask.SetSize(677, 120);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 677; ++x) mask.ScanLine(y)[x] = ((x / 7 + y / 3) % 2) ? 200 : 10;
    mask.SaveToFile(Dir->File("mask.bmp"));
    for (const bool nearest : {false, true}) {
        const std::string out = Dir->File("mask.out.bmp");
        ASSERT_EQ(RunCli(std::string("-q --class 2km --phase 0 --geometry") +
                         (nearest ? " --nearest" : "") + " -o " + out + " " + Dir->File("mask.bmp"))
                      .Status,
                  0);
        const TExtBitmap result = Load(out);
        bool onlyTwoLevels = true;
        for (int y = 0; y < result.Height(); ++y)
            for (int x = 0; x < 3 * result.Width(); ++x) {
                const std::uint8_t v = result.ScanLine(y)[x];
                onlyTwoLevels = onlyTwoLevels && (v == 200 || v == 10);
            }
        EXPECT_EQ(onlyTwoLevels, nearest);
    }
}

// "auto" takes a tag before any extension, else the swath width of any class, else the
// pixels, else 250m; the phase is the pixels', else 3; each file's line says where its
// class and phase came from.
TEST_F(CliTest, AutoTakesTheNameTheWidthThenThePixels) {
    const auto swath = [](const std::string& options, const std::string& name) {
        const std::string cmd = std::string(BOWMEND_SWATHGEN) + " --supersample 1 --rows 200 " +
                                options + " " + Dir->File(name);
        ASSERT_EQ(std::system(cmd.c_str()), 0) << name;
    };
    swath("--resolution 1km --width 900", "narrow.2km.bmp");
    swath("--resolution 500m --crop-left 100", "cut.bmp");
    swath("--resolution 1km --scene sea --width 1000", "flat.bmp");
    const struct {
        const char* File;
        std::string Says;
    } cases[] = {
        {"swath.1km.jpg", "1km (width) phase 3 (pixels)"},
        {"narrow.2km.bmp", "2km (name) phase 3 (default: the pixels show none)"},
        {"cut.bmp", "500m (pixels, confidence "},
        {"flat.bmp", "250m (default) phase 3 (default: the pixels show none)"},
    };
    for (const auto& c : cases) {
        const TCommand run = RunCli("-o " + Dir->File("auto.bmp") + " " + Dir->File(c.File));
        EXPECT_EQ(run.Status, 0) << c.File << ": " << run.Output;
        EXPECT_NE(run.Output.find(Dir->File(c.File) + ": " + c.Says), std::string::npos)
            << c.File << ": " << run.Output;
    }
}

// Options as users of other command lines write them, lists of files, and a second run
// over the same glob that meets the first run's results.
TEST_F(CliTest, CommandLineConventions) {
    const std::string swath = Dir->File("swath.bmp");
    const TCommand spelled =
        RunCli("-q --class=1KM --phase=0 -o=" + Dir->File("a.bmp") + " " + swath);
    EXPECT_NE(spelled.Status, 0) << "-o is short: it takes no =";
    EXPECT_EQ(RunCli("--class=1KM --phase=0 --output=" + Dir->File("a.bmp") + " " + swath).Status,
              0);
    EXPECT_EQ(RunCli("--class 1km --phase 0 -o " + Dir->File("b.bmp") + " " + swath).Status, 0);
    EXPECT_EQ(ReadFileBytes(Dir->File("a.bmp")), ReadFileBytes(Dir->File("b.bmp")));

    const TCommand usage = RunCli("--bogus " + swath);
    EXPECT_EQ(usage.Status, 2);
    EXPECT_EQ(usage.Output,
              "bowmend-cli: unknown option --bogus\nTry 'bowmend-cli --help' for more "
              "information.\n");

    std::ofstream(Dir->File("list")) << swath << "\r\n\n" << Dir->File("swath.1km.jpg") << "\n";
    const TCommand listed = RunCli("--class 1km --files-from " + Dir->File("list"));
    EXPECT_EQ(listed.Status, 0) << listed.Output;
    EXPECT_NE(listed.Output.find("swath.1km.bowfix.jpg"), std::string::npos) << listed.Output;

    // swath.bowfix.bmp exists now: a glob over *.bmp names it beside its source.
    const TCommand again = RunCli("--class 1km " + swath + " " + Dir->File("swath.bowfix.bmp"));
    EXPECT_EQ(again.Status, 0);
    EXPECT_NE(again.Output.find("swath.bowfix.bmp: skipped"), std::string::npos) << again.Output;
    EXPECT_FALSE(std::filesystem::exists(Dir->File("swath.bowfix.bowfix.bmp")));
}

TEST_F(CliTest, FailuresAndUsageErrors) {
    struct Case {
        std::string arguments;
        int status;
        std::string says;
    } cases[] = {
        {Dir->File("missing.bmp"), 1, "missing.bmp: no such file"},
        {Dir->File(""), 1, "is a folder"},
        {Dir->File("missing.bmp") + " " + Dir->File("swath.bmp"), 1, "missing.bmp"},
        {"-o x.bmp " + Dir->File("swath.bmp") + " " + Dir->File("swath.bmp"), 2, "exactly one"},
        {"-o x.png " + Dir->File("swath.bmp"), 2, "a picture is written as BMP"},
        {"--phase 40 " + Dir->File("swath.bmp"), 2, "--phase"},
        {"--class 3km " + Dir->File("swath.bmp"), 2, "unknown class"},
        {"", 2, "no input file"},
        {"--bogus", 2, "unknown option"},
    };
    for (const Case& c : cases) {
        const TCommand run = RunCli("-q " + c.arguments);
        EXPECT_EQ(run.Status, c.status) << c.arguments;
        EXPECT_NE(run.Output.find(c.says), std::string::npos) << c.arguments << ": " << run.Output;
    }
    WriteFileBytes(Dir->File("broken.jpg"), std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF});
    EXPECT_EQ(RunCli("-q " + Dir->File("broken.jpg")).Status, 1);
    EXPECT_FALSE(std::filesystem::exists(Dir->File("broken.bowfix.jpg")));
    const TCommand saved = RunCli("--class 1km " + Dir->File("swath.bmp"));
    EXPECT_NE(saved.Output.find("File saved to: " + Dir->File("swath.bowfix.bmp")),
              std::string::npos);
    EXPECT_EQ(RunCli("--version").Status, 0);
}

// The output name's extension chooses the format wherever the input can be written in
// it; any other format is refused before anything is read.
TEST_F(CliTest, OutputExtensionChoosesTheFormat) {
    struct Case {
        const char* Input;
        const char* Output;
        int Status;
        std::string Starts;  // the file's first bytes
    } cases[] = {
        {"swath.bmp", "a.jpg", 0, "\xFF\xD8"}, {"swath.1km.jpg", "b.BMP", 0, "BM"},
        {"swath.bmp", "c.bmp", 0, "BM"},       {"swath.1km.jpg", "d", 0, "\xFF\xD8"},
        {"swath.1km.jpg", "e.png", 2, ""},     {"swath.bmp", "f.tif", 2, ""},
    };
    for (const Case& c : cases) {
        const std::string output = Dir->File(c.Output);
        const TCommand run = RunCli("-q --class 1km -o " + output + " " + Dir->File(c.Input));
        EXPECT_EQ(run.Status, c.Status) << c.Output << ": " << run.Output;
        if (c.Status != 0) {
            EXPECT_FALSE(std::filesystem::exists(output)) << c.Output;
            continue;
        }
        const auto bytes = ReadFileBytes(output);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 2), c.Starts) << c.Output;
    }
}

// The scan pattern found in the pixels: printed, or used in place of a class or phase.
class CliDetectTest : public CliTest {
protected:
    static void SetUpTestSuite() {
        CliTest::SetUpTestSuite();
        Swath("--resolution 500m --rows 240 --phase 13", "scanned.bmp");
        Swath("--resolution 1km --rows 200 --scene sea", "sea.bmp");
    }
    static void Swath(const std::string& options, const std::string& name) {
        const std::string cmd =
            std::string(BOWMEND_SWATHGEN) + " --supersample 1 " + options + " " + Dir->File(name);
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    static bool SameFiles(const std::string& a, const std::string& b) {
        return ReadFileBytes(Dir->File(a)) == ReadFileBytes(Dir->File(b));
    }
};

TEST_F(CliDetectTest, DetectPrintsOneLinePerFileAndWritesNothing) {
    const TCommand run = RunCli("--detect -j 2 " + Dir->File("scanned.bmp") + " " +
                                Dir->File("sea.bmp") + " " + Dir->File("missing.bmp"));
    EXPECT_EQ(run.Status, 1);
    for (const std::string& line :
         {Dir->File("scanned.bmp") +
              ": 500m phase 13 confidence (0\\.[5-9][0-9]|1\\.00), first whole scan at row 7",
          Dir->File("sea.bmp") + ": none confidence 0\\.[0-4][0-9]",
          "bowmend-cli: " + Dir->File("missing.bmp") + ": no such file"})
        EXPECT_TRUE(std::regex_search(run.Output, std::regex("(^|\\n)" + line + "\\n")))
            << line << " in\n"
            << run.Output;
    EXPECT_FALSE(std::filesystem::exists(Dir->File("scanned.bowfix.bmp")));
    EXPECT_EQ(RunCli("--detect -o x.bmp " + Dir->File("scanned.bmp")).Status, 2);
}

TEST_F(CliDetectTest, DetectInPlaceOfClassOrPhase) {
    const std::string in = " " + Dir->File("scanned.bmp");
    ASSERT_EQ(RunCli("-q --class 500m --phase 13 -o " + Dir->File("known.bmp") + in).Status, 0);
    for (const char* options : {"--class detect", "--class 500m --phase detect",
                                "--phase detect --class detect --geometry"}) {
        const bool geometry = std::string(options).ends_with("--geometry");
        if (geometry)
            ASSERT_EQ(
                RunCli("-q --class 500m --phase 13 --geometry -o " + Dir->File("wide.bmp") + in)
                    .Status,
                0);
        const TCommand run = RunCli("-q -o " + Dir->File("found.bmp") + " " + options + in);
        EXPECT_EQ(run.Status, 0) << options;
        EXPECT_TRUE(SameFiles(geometry ? "wide.bmp" : "known.bmp", "found.bmp")) << options;
    }
    // A given phase stands beside a detected class.
    ASSERT_EQ(RunCli("-q --class 500m --phase 2 -o " + Dir->File("known.bmp") + in).Status, 0);
    ASSERT_EQ(RunCli("-q --class detect --phase 2 -o " + Dir->File("found.bmp") + in).Status, 0);
    EXPECT_TRUE(SameFiles("known.bmp", "found.bmp"));
}

TEST_F(CliDetectTest, NothingFoundFallsBackAndSaysSo) {
    const std::string sea = " " + Dir->File("sea.bmp");
    ASSERT_EQ(RunCli("-q -o " + Dir->File("auto.bmp") + sea).Status, 0);
    for (const char* options :
         {"--class detect", "--phase detect", "--class detect --phase detect"}) {
        const TCommand run = RunCli("-q -o " + Dir->File("found.bmp") + " " + options + sea);
        EXPECT_EQ(run.Status, 0) << options;
        EXPECT_NE(run.Output.find("so corrected as without detection: 1km phase 3"),
                  std::string::npos)
            << options << ": " << run.Output;
        EXPECT_TRUE(SameFiles("auto.bmp", "found.bmp")) << options;
    }
}

// Inputs that are no regular file, and batches whose outputs would destroy each other or
// the input, fail one by one while the rest of the batch goes on.
TEST_F(CliTest, InputsThatMustNotBeReadOrReplaced) {
    const std::string fifo = Dir->File("pipe.bmp");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string swath = Dir->File("swath.bmp"), jpeg = Dir->File("swath.1km.jpg");
    std::filesystem::copy_file(jpeg, Dir->File("twin.jpg"));
    std::filesystem::copy_file(jpeg, Dir->File("twin.jpeg"));
    std::filesystem::create_hard_link(swath, Dir->File("link.bmp"));
    struct Case {
        std::string arguments;
        std::string says;
        std::string written;
    } cases[] = {
        {swath + " " + fifo + " " + jpeg, "pipe.bmp: is not a regular file",
         "swath.1km.bowfix.jpg"},
        {Dir->File("twin.jpg") + " " + Dir->File("twin.jpeg"),
         "twin.jpeg: its result " + Dir->File("twin.bowfix.jpg") + " would replace the result of " +
             Dir->File("twin.jpg"),
         "twin.bowfix.jpg"},
        {"-o " + swath + " " + swath, "is the input file itself", ""},
        {"-o " + Dir->File("link.bmp") + " " + swath, "is the input file itself", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        std::filesystem::remove(Dir->File("swath.1km.bowfix.jpg"));
        std::filesystem::remove(Dir->File("twin.bowfix.jpg"));
        const auto before = std::filesystem::last_write_time(swath);
        const TCommand run = RunCli("-q --class 1km " + c.arguments);
        EXPECT_EQ(run.Status, 1);
        EXPECT_NE(run.Output.find(c.says), std::string::npos) << run.Output;
        if (!c.written.empty()) {
            EXPECT_TRUE(std::filesystem::exists(Dir->File(c.written)));
        }
        EXPECT_EQ(std::filesystem::last_write_time(swath), before);
    }
}

// A file's result that is another input of the run, by a link of another name, is
// refused before anything runs; the input it would have replaced is read as it was.
TEST_F(CliTest, AResultThatIsAnotherInputIsRefused) {
    for (const bool hard : {false, true}) {
        SCOPED_TRACE(hard ? "hard link" : "symbolic link");
        TTempDir dir;
        const std::string swath = dir.File("swath.1km.jpg"),
                          result = dir.File("swath.1km.bowfix.jpg");
        std::filesystem::copy_file(Dir->File("swath.1km.jpg"), swath);
        std::filesystem::copy_file(Dir->File("swath.bmp"), dir.File("other.bmp"));
        ASSERT_EQ(RunCli("-q --class 1km -o " + result + " " + dir.File("other.bmp")).Status, 0);
        const auto kept = ReadFileBytes(result);
        if (hard)
            std::filesystem::create_hard_link(result, dir.File("victim.jpg"));
        else
            std::filesystem::create_symlink("swath.1km.bowfix.jpg", dir.File("victim.jpg"));
        const TCommand run = RunCli("-q --class 1km " + swath + " " + dir.File("victim.jpg"));
        EXPECT_EQ(run.Status, 1);
        EXPECT_NE(run.Output.find("swath.1km.jpg: its result " + result + " would replace " +
                                  dir.File("victim.jpg") + ", another input of this run"),
                  std::string::npos)
            << run.Output;
        EXPECT_EQ(ReadFileBytes(result), kept);
        EXPECT_TRUE(std::filesystem::exists(dir.File("victim.bowfix.jpg")));
    }
}

// An output name held by something other than a regular file (or a link to one) is
// refused before the input is even opened, by -o and as the result's usual name alike,
// and what holds it stays as it was.
TEST_F(CliTest, OutputsThatAreNoFilesAreNeverReplaced) {
    TTempDir dir;
    const std::string swath = dir.File("swath.bmp");
    std::filesystem::copy_file(Dir->File("swath.bmp"), swath);
    ASSERT_EQ(mkfifo(dir.File("fifo.bmp").c_str(), 0600), 0);
    ASSERT_TRUE(MakeSocket(dir.File("socket.bmp")));
    std::filesystem::create_directory(dir.File("folder.bmp"));
    std::filesystem::create_symlink("fifo.bmp", dir.File("link-to-fifo.bmp"));
    // A character device of our own (the null device's numbers), where we may make one.
    const bool device = ::mknod(dir.File("device.bmp").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    struct Case {
        std::string Arguments;
        std::string Says;
        std::string Holder;  // what must still be there, as it was
    } cases[] = {
        {"-o " + dir.File("fifo.bmp") + " " + swath, "fifo.bmp is a FIFO, not a file", "fifo.bmp"},
        {"-o " + dir.File("socket.bmp") + " " + swath, "socket.bmp is a socket, not a file",
         "socket.bmp"},
        {"-o " + dir.File("folder.bmp") + " " + swath, "folder.bmp is a folder, not a file",
         "folder.bmp"},
        {"-o " + dir.File("link-to-fifo.bmp") + " " + swath, "link-to-fifo.bmp is a FIFO",
         "link-to-fifo.bmp"},
        // Before the input is opened: a missing input is not what is reported.
        {"-o " + dir.File("fifo.bmp") + " " + dir.File("missing.bmp"), "is a FIFO, not a file",
         "fifo.bmp"},
        {"-o " + dir.File("device.bmp") + " " + swath, "device.bmp is a character device",
         "device.bmp"},
    };
    for (const Case& c : cases) {
        if (c.Holder == "device.bmp" && !device) continue;
        SCOPED_TRACE(c.Arguments);
        const unsigned before = TypeAt(dir.File(c.Holder));
        const TCommand run = RunCli("-q --class 1km " + c.Arguments);
        EXPECT_EQ(run.Status, 1);
        EXPECT_NE(run.Output.find(c.Says), std::string::npos) << run.Output;
        EXPECT_EQ(TypeAt(dir.File(c.Holder)), before);
    }
    // The result's usual name held by a FIFO fails that file alone.
    ASSERT_EQ(mkfifo(dir.File("swath.bowfix.bmp").c_str(), 0600), 0);
    std::filesystem::copy_file(Dir->File("swath.1km.jpg"), dir.File("other.1km.jpg"));
    const TCommand run = RunCli("-q " + swath + " " + dir.File("other.1km.jpg"));
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Output.find("swath.bowfix.bmp is a FIFO"), std::string::npos) << run.Output;
    EXPECT_EQ(TypeAt(dir.File("swath.bowfix.bmp")), unsigned{S_IFIFO});
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.File("other.1km.bowfix.jpg")));
    // A link to a regular file is replaced itself, as before; the file it named stays.
    WriteFileBytes(dir.File("kept.bmp"), std::vector<std::uint8_t>(5, 1));
    std::filesystem::create_symlink("kept.bmp", dir.File("link.bmp"));
    ASSERT_EQ(RunCli("-q --class 1km -o " + dir.File("link.bmp") + " " + swath).Status, 0);
    EXPECT_EQ(TypeAt(dir.File("link.bmp")), unsigned{S_IFREG});
    EXPECT_EQ(ReadFileBytes(dir.File("kept.bmp")), std::vector<std::uint8_t>(5, 1));
}

}  // namespace
}  // namespace bowmend::test
