// BMP files from outside: the reason each refusal gives, images declared far larger
// than their bytes, the rows a cut-off file lacks, and pixel data behind a gap.

#include <gtest/gtest.h>
#include <sys/stat.h>  // mkfifo

#include <filesystem>

#include "BMPBuilder.h"
#include "TestFiles.h"
#include "platform/Exceptions.h"
#include "platform/InputFile.h"
#include "raster/bmp/BMPFormat.h"
#include "raster/bmp/BMPRows.h"
#include "raster/image/ExtBitmap.h"
#include "raster/image/Streams.h"

namespace bowmend::test {
namespace {

std::string LoadError(const std::vector<std::uint8_t>& bytes) {
    TExtBitmap image;
    try {
        LoadBytes(image, bytes);
    } catch (const Exception& e) {
        return e.what();
    }
    return "loaded";
}

TEST(BmpReasons, EachCheckSaysWhatIsWrong) {
    struct Case {
        const char* Name;
        TBmpRecipe Recipe;
        std::string Message;
    };
    TBmpRecipe base;
    base.Pixels = Pattern(8);  // to spare, so the retry without the last two fails alike
    std::vector<Case> cases;
    auto add = [&](const char* name, auto change, std::string message) {
        TBmpRecipe r = base;
        change(r);
        cases.push_back({name, r, std::move(message)});
    };
    add(
        "planes", [](TBmpRecipe& r) { r.Planes = 2; }, "biPlanes is 2, not 1");
    add(
        "bits", [](TBmpRecipe& r) { r.Bits = 7; }, "biBitCount 7 is none of 1, 4, 8, 16, 24, 32");
    add(
        "compression", [](TBmpRecipe& r) { r.Compression = BI_RLE8; },
        "biCompression 1 does not go with 24 bits per pixel");
    add(
        "width", [](TBmpRecipe& r) { r.Width = -3; }, "its width -3 is negative");
    add(
        "height", [](TBmpRecipe& r) { r.Height = INT32_MIN; },
        "its height -2147483648 has no row count");
    for (const Case& c : cases)
        EXPECT_EQ(LoadError(BuildBmp(c.Recipe)), "Bitmap image is not valid: " + c.Message)
            << c.Name;

    auto notBm = BuildBmp(base);
    notBm[1] = 'X';
    EXPECT_EQ(LoadError(notBm), "Bitmap image is not valid: the file does not begin with \"BM\"");
    auto headerSize = BuildBmp(base);
    Put32(headerSize.data() + FileHeaderSize, 2);
    EXPECT_EQ(LoadError(headerSize), "Bitmap image is not valid: its information header size is 2");
    TBmpRecipe table = base;
    table.Bits = 8;
    table.ClrUsed = 100;
    table.Table = TestPalette(50);
    table.Pixels.clear();
    EXPECT_EQ(LoadError(BuildBmp(table)),
              "Stream read error: the file ends inside its colour table");
    auto header = BuildBmp(base);
    header.resize(30);
    EXPECT_EQ(LoadError(header), "Stream read error: the file ends inside its information header");
}

TEST(BmpReasons, LoadingAFileNamesItWithTheReason) {
    TTempDir dir;
    TBmpRecipe planes;
    planes.Planes = 3;
    planes.Pixels = Pattern(8);
    WriteFileBytes(dir.File("planes.bmp"), BuildBmp(planes));
    WriteFileBytes(dir.File("short.bmp"), std::vector<std::uint8_t>{'B', 'M', 0, 0});
    std::filesystem::create_directory(dir.File("folder.bmp"));
#ifndef _WIN32  // Windows keeps its pipes out of the file system
    ASSERT_EQ(mkfifo(dir.File("pipe.bmp").c_str(), 0600), 0);
#endif
    const std::pair<const char*, std::string> cases[] = {
        {"planes.bmp", "Cannot read \"" + dir.File("planes.bmp") +
                           "\": Bitmap image is not valid: biPlanes is 3, not 1"},
        {"short.bmp", "Cannot read \"" + dir.File("short.bmp") +
                          "\": Stream read error: the file ends inside its file header"},
        {"folder.bmp", "Cannot open file \"" + dir.File("folder.bmp") + "\". Is a directory"},
#ifndef _WIN32
        // Refused at once, without waiting for a writer.
        {"pipe.bmp", "Cannot open file \"" + dir.File("pipe.bmp") + "\". Not a regular file"},
#endif
        {"none.bmp",
         "Cannot open file \"" + dir.File("none.bmp") + "\". No such file or directory"},
    };
    for (const auto& [name, message] : cases) {
        TExtBitmap image;
        try {
            LoadBmpFile(image, dir.File(name));
            ADD_FAILURE() << name << " loaded";
        } catch (const Exception& e) {
            EXPECT_EQ(e.what(), message);
        }
    }
}

// A run-length file of the given height whose data is count bytes of delta escapes.
std::vector<std::uint8_t> DeltaFile(int width, int height, std::size_t count) {
    TBmpRecipe r;
    r.Width = width;
    r.Height = height;
    r.Bits = 8;
    r.Compression = BI_RLE8;
    r.Table = TestPalette(256);
    for (std::size_t i = 0; i + 4 <= count; i += 4) r.Pixels.insert(r.Pixels.end(), {0, 2, 0, 255});
    r.Pixels.resize(count, 0);
    r.SizeImage = static_cast<std::uint32_t>(count);
    return BuildBmp(r);
}

std::vector<std::uint8_t> PlainFile(int width, int height, std::uint16_t bits, std::size_t count) {
    TBmpRecipe r;
    r.Width = width;
    r.Height = height;
    r.Bits = bits;
    if (bits <= 8) r.Table = TestPalette(1 << bits);
    r.Pixels = Pattern(count);
    return BuildBmp(r);
}

// Memory in proportion to the file: a sixteenth of the least data the declared image
// needs is enough (a cut-off download); less is refused before anything is allocated.
TEST(BmpDeclaredSize, FarLessDataThanDeclaredIsRefused) {
    struct Case {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
        int MissingRows;  // -1: refused
    };
    const std::size_t sixteenth = 4096 * 3 * 4096 / 16;  // 256 rows of 48 MiB
    const Case cases[] = {
        {"8 bits, 46000 square, 2 KB", PlainFile(46000, 46000, 8, 2048), -1},
        {"24 bits, a sixteenth of the rows", PlainFile(4096, 4096, 24, sixteenth + 2), 4096 - 256},
        {"24 bits, one row less", PlainFile(4096, 4096, 24, sixteenth - 4096 * 3 + 2), -1},
        {"small image, no data", PlainFile(1000, 1000, 8, 0), 1000},
        {"1 bit, 20000 square, 2 KB", PlainFile(20000, 20000, 1, 2048), -1},
        // 4 bytes of delta escapes reach 255 rows down: 99999 rows need 393 escapes.
        {"run lengths, 99 bytes", DeltaFile(2100, 100000, 99), 100000 - 24 * 255 - 1},
        {"run lengths, 97 bytes", DeltaFile(2100, 100000, 97), -1},
        {"run lengths, 9987 x 26901 in 10 bytes", DeltaFile(9987, 26901, 10), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TExtBitmap image;
        if (c.MissingRows < 0) {
            EXPECT_THROW(LoadBytes(image, c.Bytes), EInvalidGraphic);
            EXPECT_TRUE(image.Empty());
            continue;
        }
        ASSERT_NO_THROW(LoadBytes(image, c.Bytes));
        EXPECT_EQ(image.MissingRows, c.MissingRows);
    }
}

TEST(BmpDeclaredSize, RefusalSaysWhatTheFileHolds) {
    EXPECT_EQ(LoadError(DeltaFile(9987, 26901, 12)),
              "Bitmap image is not valid: 9987 x 26901 pixels need at least 424 bytes of "
              "run-length codes to reach their last row, but the file holds 10");
}

TEST(BmpMissingRows, CountsTheRowsACutFileLacks) {
    struct Case {
        const char* Name;
        TBmpRecipe Recipe;
        int MissingRows;
    };
    TBmpRecipe grey;
    grey.Width = 4;
    grey.Height = 6;
    grey.Bits = 8;
    grey.Table = TestPalette(256);
    grey.Pixels = Pattern(4 * 6);
    TBmpRecipe cut = grey;
    cut.Pixels.resize(4 * 2 + 3);  // two rows and most of a third
    TBmpRecipe topDown = cut;
    topDown.Height = -6;
    TBmpRecipe colour = grey;
    colour.Bits = 24;
    colour.Table.clear();
    colour.Pixels = Pattern(12 * 5);
    TBmpRecipe nibbles = grey;
    nibbles.Bits = 4;
    nibbles.Table = TestPalette(16);
    nibbles.Pixels = Pattern(4 * 3);
    TBmpRecipe runs = grey;
    runs.Compression = BI_RLE8;
    runs.Pixels = {4, 1, 0, 0, 4, 2, 0, 0, 2, 3};  // two rows, then half of a third
    runs.SizeImage = static_cast<std::uint32_t>(runs.Pixels.size());
    TBmpRecipe ended = runs;
    ended.Pixels = {4, 1, 0, 1};  // one row, then the end-of-bitmap code
    ended.SizeImage = 4;
    const Case cases[] = {
        {"whole", grey, 0},
        {"bottom-up cut", cut, 4},
        {"top-down cut", topDown, 4},
        {"24 bits cut", colour, 1},
        {"4 bits cut", nibbles, 3},
        {"run lengths cut", runs, 4},
        {"run lengths ended", ended, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TExtBitmap image;
        ASSERT_NO_THROW(LoadBytes(image, BuildBmp(c.Recipe)));
        EXPECT_EQ(image.MissingRows, c.MissingRows);
        EXPECT_EQ(image.Height(), 6);
    }
}

// Bytes that claims to hold more than it gives: a file that shrank after it was opened.
class TShrunkStream : public TMemoryStream {
public:
    TShrunkStream(std::span<const std::uint8_t> bytes, std::uint64_t claimed)
        : TMemoryStream(bytes), FClaimed(claimed) {}
    std::uint64_t Size() const override { return FClaimed; }

private:
    std::uint64_t FClaimed;
};

// A file that shrinks to a third once it is open lacks the rows it no longer holds,
// whether read whole or row by row, with 8 or 24 bits.
TEST(BmpMissingRows, AFileThatShrinksAfterItIsOpenedLacksTheRowsItLost) {
    for (const std::uint16_t bits : {8, 24}) {
        SCOPED_TRACE(testing::Message() << bits << " bits");
        TBmpRecipe r;
        r.Width = 60;  // rows of 60 or 180 bytes: no padding
        r.Height = 90;
        r.Bits = bits;
        if (bits == 8) r.Table = TestPalette(256);
        const std::size_t stride = 60 * bits / 8;
        r.Pixels = Pattern(stride * 90);
        const auto bytes = BuildBmp(r);
        const std::size_t kept = bytes.size() / 3;
        const std::size_t pixelsAt = bytes.size() - stride * 90;
        const int missing = 90 - static_cast<int>((kept - pixelsAt) / stride);
        ASSERT_GT(missing, 50);

        TExtBitmap image;
        TShrunkStream shrunk(std::span<const std::uint8_t>(bytes).first(kept), bytes.size());
        image.LoadFromStream(shrunk);
        EXPECT_EQ(image.MissingRows, missing);

        TTempDir dir;
        const std::string file = dir.File("shrinking.bmp");
        WriteFileBytes(file, bytes);
        const TInputFile input(file);
        const auto reader = OpenBmpRows(input);
        std::filesystem::resize_file(file, kept);
        std::vector<std::uint8_t> row(stride);
        for (int y = 0; y < 90; ++y) {
            std::uint8_t* rows[] = {row.data()};
            reader->ReadRows(rows, 1);
        }
        EXPECT_EQ(reader->MissingRows(), missing);
    }
}

// Pixels behind a gap are read where bfOffBits says when the whole pixel data fits
// there; every other value keeps the pixels right after the colour table.
TEST(BmpOffBits, GapBeforeThePixelsIsSkippedWhenItFits) {
    TBmpRecipe gap;
    gap.Width = 4;
    gap.Height = 2;
    gap.Bits = 8;
    gap.Table = TestPalette(256);
    gap.Pixels = Pattern(8, 3);
    gap.Gap = 100;
    TBmpRecipe core = gap;
    core.HeaderSize = 12;
    core.Gap = 7;
    TBmpRecipe masks;
    masks.Width = 2;
    masks.Bits = 32;
    masks.Compression = BI_BITFIELDS;
    masks.Masks = {0xFF0000, 0xFF00, 0xFF};
    masks.Pixels = Pattern(8, 4);
    masks.Gap = 12;
    for (const TBmpRecipe& r : {gap, core, masks}) {
        SCOPED_TRACE(r.HeaderSize);
        TExtBitmap fromGap, plain;
        LoadBytes(fromGap, BuildBmp(r));
        TBmpRecipe same = r;
        same.Gap = 0;
        LoadBytes(plain, BuildBmp(same));
        ASSERT_EQ(fromGap.Width(), plain.Width());
        for (int y = 0; y < plain.Height(); ++y)
            for (int x = 0; x < plain.Width(); ++x)
                EXPECT_EQ(fromGap.Pixel(x, y), plain.Pixel(x, y)) << x << ", " << y;
    }
}

TEST(BmpOffBits, OtherValuesKeepThePixelsAfterTheTable) {
    TBmpRecipe r;
    r.Width = 4;
    r.Height = 2;
    r.Bits = 8;
    r.Table = TestPalette(256);
    r.Pixels = Pattern(8, 5);
    const auto plain = BuildBmp(r);
    const std::uint32_t tableEnd = 54 + 1024;
    // Inside the table, just past the pixels' last fitting start, far off, and 0.
    for (std::uint32_t offBits : {tableEnd - 4, tableEnd + 1, 0xFFFFFFF0u, 0u}) {
        SCOPED_TRACE(offBits);
        auto bytes = plain;
        Put32(bytes.data() + 10, offBits);
        TExtBitmap image;
        LoadBytes(image, bytes);
        EXPECT_EQ(std::vector<std::uint8_t>(image.ScanLine(1), image.ScanLine(1) + 4),
                  std::vector<std::uint8_t>(r.Pixels.begin(), r.Pixels.begin() + 4));
    }
}

TEST(BmpOffBits, PaletteRepairStillTakesThePixelsFrom1078) {
    // Trailing bytes make room for the pixels after bfOffBits in the rebuilt copy too;
    // the repair reads from 1078 of the file, as it always has.
    TBmpRecipe r;
    r.Width = 4;
    r.Height = 1;
    r.Bits = 8;
    r.ClrUsed = r.ClrImportant = 224;
    r.Table = TestPalette(256);
    r.Pixels = {1, 2, 3, 4};
    r.Pixels.resize(4 + 200, 99);
    TExtBitmap image;
    LoadBytes(image, BuildBmp(r));
    EXPECT_EQ(std::vector<std::uint8_t>(image.ScanLine(0), image.ScanLine(0) + 4),
              (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace bowmend::test
