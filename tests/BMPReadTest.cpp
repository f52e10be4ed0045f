// Reading BMP files: the three repairs, the rules of the standard reading, every
// variant, and bad input.

#include <gtest/gtest.h>

#include "BMPBuilder.h"
#include "platform/Exceptions.h"
#include "raster/bmp/BMPRepairs.h"
#include "raster/image/ExtBitmap.h"

namespace bowmend::test {
namespace {

// An 8-bit file whose header says N colours but which carries a full 256-entry table.
std::vector<std::uint8_t> FullTableFile(std::uint32_t used, std::uint32_t important, int width,
                                        int height, const std::vector<std::uint8_t>& pixels) {
    TBmpRecipe s;
    s.Width = width;
    s.Height = height;
    s.Bits = 8;
    // The two counts go into the header only and do not shorten the table, which still ends at 14
    // + 40 + 256 * 4 = 1078.
    s.ClrUsed = used;
    s.ClrImportant = important;
    s.Table = TestPalette(256);
    s.Pixels = pixels;
    return BuildBmp(s);
}

// Row y of the picture from bottom-up file rows of an 8-bit image.
std::vector<std::uint8_t> FileRow(const std::vector<std::uint8_t>& pixels, int stride, int height,
                                  int y, int width) {
    // The file's first row is the picture's last. With height 3 and stride 4, picture row 0 starts
    // at byte 8. One pixel is one byte here, so width also leaves out the padding.
    const auto* row = pixels.data() + static_cast<std::size_t>(height - 1 - y) * stride;
    return {row, row + width};
}

std::vector<std::uint8_t> ImageRow(const TExtBitmap& image, int y) {
    // Padding at the end of the row is left out, so rows can be compared with expected pixel bytes
    // alone.
    const int bytes = image.Width() * BitsPerPixel(image.PixelFormat()) / 8;
    return {image.ScanLine(y), image.ScanLine(y) + bytes};
}

TEST(BmpPaletteRepair, FullTableBehindShortCountIsSkipped) {
    // Read by the declared count, the pixels would start at 54 + 4 * 200 = 854 or 54 + 4 * 224 =
    // 950, inside the table, instead of at 1078.
    for (std::uint32_t n : {200u, 224u}) {
        SCOPED_TRACE(n);
        const auto pixels = Pattern(4 * 3);
        TExtBitmap image;
        LoadBytes(image, FullTableFile(n, n, 4, 3, pixels));
        ASSERT_EQ(image.PixelFormat(), TPixelFormat::pf8bit);
        // Only the place of the pixels is repaired: the palette keeps the declared n entries, not
        // the 256 in the file.
        EXPECT_EQ(image.Palette(), TestPalette(static_cast<int>(n)));
        for (int y = 0; y < 3; ++y) EXPECT_EQ(ImageRow(image, y), FileRow(pixels, 4, 3, y, 4));
    }
}

TEST(BmpPaletteRepair, ShortTableStillReadFromOffset1078) {
    // The table really holds 200 entries, so the first 224 pixel bytes are lost.
    TBmpRecipe s;
    s.Width = 8;
    s.Height = 40;
    s.Bits = 8;
    s.ClrUsed = s.ClrImportant = 200;
    s.Table = TestPalette(200);
    s.Pixels = Pattern(8 * 40);
    TExtBitmap image;
    LoadBytes(image, BuildBmp(s));
    ASSERT_EQ(image.Height(), 40);
    // The stored pixels start at 854 but are read from 1078, 224 bytes later. Of 320 bytes 96
    // remain, which fill the 12 lowest picture rows; the other 28 stay zero. Both 224 and 96 are
    // multiples of 8, so no row is half filled.
    const std::vector<std::uint8_t> kept(s.Pixels.begin() + 224, s.Pixels.end());
    for (int fileRow = 0; fileRow < 40; ++fileRow) {
        const int y = 39 - fileRow;
        const std::size_t at = static_cast<std::size_t>(fileRow) * 8;
        const auto expected =
            at < kept.size() ? std::vector<std::uint8_t>(kept.begin() + at, kept.begin() + at + 8)
                             : std::vector<std::uint8_t>(8, 0);
        EXPECT_EQ(ImageRow(image, y), expected) << "file row " << fileRow;
    }
}

TEST(BmpPaletteRepair, OnlyMatchingCountsAreRepaired) {
    // 200 used with 224 important is read as stored: pixels right after 200 entries.
    TBmpRecipe s;
    s.Width = 4;
    s.Height = 1;
    s.Bits = 8;
    s.ClrUsed = 200;
    s.ClrImportant = 224;
    s.Table = TestPalette(200);
    s.Pixels = {1, 2, 3, 4};
    TExtBitmap image;
    LoadBytes(image, BuildBmp(s));
    EXPECT_EQ(image.Palette().size(), 200u);
    // The pixels lie at 854 and the file ends at 858, so a reading from 1078 would find none of
    // them.
    EXPECT_EQ(ImageRow(image, 0), s.Pixels);
}

TEST(BmpPaletteRepair, FileEndingBeforeTheFullTableFails) {
    auto bytes = FullTableFile(224, 224, 4, 1, {});
    // One byte short of 1078: both headers and the 224 declared entries are whole, and only the
    // last byte of the full table is gone.
    bytes.resize(1077);
    TExtBitmap image;
    EXPECT_THROW(LoadBytes(image, bytes), EReadError);
}

TEST(BmpRepairs, StreamNotAtStartIsReadAsStored) {
    // Read from position 3 the repair is skipped: the pixels start 128 bytes early,
    // inside the unused rest of the table.
    // A bfOffBits of 0 is garbage, so the pixels are looked for after the 224 entries.
    std::vector<std::uint8_t> bytes = {9, 9, 9};
    auto file = FullTableFile(224, 224, 4, 1, {7, 7, 7, 7});
    // Left as built, the field would hold 1078, where all four pixel bytes fit, and the reader
    // would take them from there.
    Put32(file.data() + 10, 0);
    bytes.insert(bytes.end(), file.begin(), file.end());
    TExtBitmap image;
    LoadBytes(image, bytes, 3);
    // Pixels taken at 54 + 4 * 224 = 950 are the bytes of entry 224 in file order, blue, green,
    // red, 0: that is 112, 31, 224, 0.
    const TPaletteEntry e = TestPalette(256)[224];
    EXPECT_EQ(ImageRow(image, 0), (std::vector<std::uint8_t>{e.Blue, e.Green, e.Red, 0}));
}

TEST(BmpSizeRepair, WhichFilesNeedIt) {
    // Each row changes one field of the first one, so a wrong answer points at the condition
    // behind it. 20800 is 2080 * 10, the size that needs no repair.
    struct Case {
        std::int32_t width, height;
        std::uint16_t bits, planes;
        std::uint32_t sizeImage;
        bool needed;
    } cases[] = {
        {2080, 10, 8, 1, 0, true},
        {2080, 10, 8, 1, 20800, false},
        {2080, -10, 8, 1, 0, true},
        {2080, 10, 24, 1, 0, false},
        {2079, 10, 8, 1, 0, false},
        {2080, 10, 8, 2, 0, false},
        {2080, (1 << 30) + 1, 8, 1, 0, true},  // the product wraps instead of overflowing
    };
    // In 32 bits 2080 * (2^30 + 1) wraps to 2080, which still differs from the stored 0. A height
    // of exactly 2^30 would wrap to 0 and match it.
    for (const Case& c : cases) {
        TBitmapInfoHeader info;
        info.biWidth = c.width;
        info.biHeight = c.height;
        info.biBitCount = c.bits;
        info.biPlanes = c.planes;
        info.biSizeImage = c.sizeImage;
        EXPECT_EQ(NeedsImageSizeRepair(info), c.needed) << c.width << " x " << c.height;
    }
}

TEST(BmpSizeRepair, RebuiltSizeDecidesHowMuchRunLengthDataIsRead) {
    // A run-length file whose stored size covers only its first 2 bytes: the rebuilt
    // size lets the second row's run through.
    TBmpRecipe s;
    s.Width = 2080;
    s.Height = 2;
    s.Bits = 8;
    s.Compression = BI_RLE8;
    s.SizeImage = 2;
    s.Table = TestPalette(256);
    s.Pixels = {0, 0, 10, 5, 0, 1};
    TExtBitmap image;
    LoadBytes(image, BuildBmp(s));
    const TPaletteEntry e = TestPalette(256)[5];
    // The codes are end of line, ten pixels of index 5, end of bitmap. The first code leaves the
    // bottom row empty, so the run lands in row 0 and x = 9 is its last pixel.
    EXPECT_EQ(image.Pixel(9, 0), RGBColor(e.Red, e.Green, e.Blue));

    // The repair is also called directly, to see the number itself: 4160 in place of the stored 2.
    const auto repaired = RepairImageSize(BuildBmp(s));
    EXPECT_EQ(ParseInfoHeader(repaired.data() + FileHeaderSize).biSizeImage, 2080u * 2);
}

TEST(BmpStandardReading, ShortAndOddStreams) {
    // A failed reading is tried again without the last two bytes. Three bytes thus shrink to one,
    // which fails as well, and thirteen are too few for the 14-byte file header either way.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool loads;
    } cases[] = {
        {"empty", {}, true},
        {"one byte", {'B'}, false},
        {"two bytes", {'B', 'M'}, true},  // the retry copy is empty
        {"three bytes", {'B', 'M', 0}, false},
        {"thirteen bytes", std::vector<std::uint8_t>(13, 0), false},
        {"jpeg named bmp",
         {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F',  0,
          1,    1,    0,    0,    1, 0,  1,   0,   0,   0xFF, 0xD9},
         false},
    };
    for (const Case& c : cases) {
        TExtBitmap image;
        if (!c.loads) {
            EXPECT_THROW(LoadBytes(image, c.bytes), Exception) << c.name;
            continue;
        }
        EXPECT_NO_THROW(LoadBytes(image, c.bytes)) << c.name;
        // A stream that loads without holding a picture must give an empty image, not one with
        // made-up pixels.
        EXPECT_TRUE(image.Empty()) << c.name;
    }
}

TEST(BmpStandardReading, OffBitsIgnoredAndShortPixelDataAllowed) {
    TBmpRecipe s;
    s.Width = 2;
    s.Height = 3;
    s.Pixels = Pattern(8);  // one row of 8 bytes out of three
    auto bytes = BuildBmp(s);
    // An offset of 9999 lies beyond the file's end, so the pixels are taken right after the
    // header.
    Put32(bytes.data() + 10, 9999);
    TExtBitmap image;
    LoadBytes(image, bytes);
    ASSERT_EQ(image.PixelFormat(), TPixelFormat::pf24bit);
    // The one stored row is the bottom one, row 2. Its two pixels take 6 bytes and the other 2 are
    // padding.
    EXPECT_EQ(ImageRow(image, 2),
              std::vector<std::uint8_t>(s.Pixels.begin(), s.Pixels.begin() + 6));
    EXPECT_EQ(ImageRow(image, 0), std::vector<std::uint8_t>(6, 0));
}

TEST(BmpStandardReading, HeadersOnlyFileOf54BytesGivesZeroPixels) {
    TExtBitmap image;
    // The default recipe is one 24-bit pixel without pixel bytes: 14 + 40 bytes of headers. The
    // missing row reads as zeros, hence black.
    LoadBytes(image, BuildBmp(TBmpRecipe{}));
    EXPECT_EQ(image.Width(), 1);
    EXPECT_EQ(image.Pixel(0, 0), clBlack);
}

TEST(BmpStandardReading, TopDownRowsKeepTheirOrder) {
    TBmpRecipe s;
    s.Width = 1;
    // A negative height means the first file row is the top one. Each row is 3 bytes of pixel and
    // 1 of padding.
    s.Height = -2;
    s.Pixels = {1, 2, 3, 0, 4, 5, 6, 0};
    TExtBitmap image;
    LoadBytes(image, BuildBmp(s));
    EXPECT_EQ(ImageRow(image, 0), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(ImageRow(image, 1), (std::vector<std::uint8_t>{4, 5, 6}));
}

TEST(BmpStandardReading, FailedLoadLeavesTheImageAsItWas) {
    TExtBitmap image;
    image.SetSize(3, 2);
    // A colour other than black shows whether the old pixels survived, not merely the old size.
    image.SetPixel(1, 1, RGBColor(10, 20, 30));
    // Seven bytes end inside the file header, and so do the five left for the second try.
    const std::vector<std::uint8_t> bad = {'B', 'M', 1, 2, 3, 4, 5};
    EXPECT_THROW(LoadBytes(image, bad), Exception);
    EXPECT_EQ(image.Width(), 3);
    EXPECT_EQ(image.Pixel(1, 1), RGBColor(10, 20, 30));
}

TEST(BmpStandardReading, InvalidHeadersFail) {
    struct Case {
        const char* name;
        TBmpRecipe spec;
    };
    // Pixel bytes to spare, so the retry without the last two fails the same way.
    TBmpRecipe planes, bits, compression, width;
    // One 24-bit pixel needs a row of 4 bytes. Eight leave 6 for the second try, so the header
    // field alone is at fault in both.
    for (TBmpRecipe* s : {&planes, &bits, &compression, &width}) s->Pixels = Pattern(8);
    planes.Planes = 2;
    bits.Bits = 7;
    compression.Compression = BI_RLE8;  // on 24 bits
    width.Width = -1;
    for (const Case& c : {Case{"planes", planes}, Case{"bits", bits},
                          Case{"compression", compression}, Case{"width", width}}) {
        TExtBitmap image;
        EXPECT_THROW(LoadBytes(image, BuildBmp(c.spec)), EInvalidGraphic) << c.name;
    }
}

TEST(BmpStandardReading, HugeDeclaredSizesAreRefusedBeforeAllocating) {
    struct Case {
        std::int32_t width, height;
        std::uint16_t bits;
    } cases[] = {{100001, 1, 24}, {1, -100001, 8}, {50000, 50000, 24}, {100000, 100000, 1}};
    for (const Case& c : cases) {
        TBmpRecipe s;
        s.Width = c.width;
        s.Height = c.height;
        s.Bits = c.bits;
        // Indexed depths get their full table, so the load cannot fail for a missing table before
        // the size is judged.
        s.Table = c.bits <= 8 ? TestPalette(1 << c.bits) : TPalette{};
        s.Pixels = Pattern(8);
        TExtBitmap image;
        try {
            LoadBytes(image, BuildBmp(s));
            ADD_FAILURE() << c.width << " x " << c.height << " loaded";
        } catch (const EInvalidGraphic& e) {
            // The text is checked because a file with too few pixel bytes raises the same
            // exception type, and these hold only 8.
            EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
        }
    }
}

TEST(BmpStandardReading, GranuleSizedHeaderWithFewBytesIsRefused) {
    // 683 MB of pixels declared, 100 bytes held: far below a sixteenth of the rows.
    TBmpRecipe s;
    s.Width = 11384;
    s.Height = 20000;
    s.Pixels = Pattern(100);
    TExtBitmap image;
    try {
        LoadBytes(image, BuildBmp(s));
        ADD_FAILURE() << "loaded";
    } catch (const EInvalidGraphic& e) {
        // A row takes 11384 * 3 = 34152 bytes, already a multiple of 4, and 20000 rows make
        // 683040000. The file holds 98 and not 100 because the message comes from the second try,
        // without the last two bytes.
        EXPECT_STREQ(e.what(),
                     "Bitmap image is not valid: 11384 x 20000 pixels need at least 683040000 "
                     "bytes of pixel data, but the file holds 98");
    }
}

TEST(BmpStandardReading, HugeColourCountWithoutTheBytesFails) {
    TBmpRecipe s;
    s.Bits = 8;
    // Times 4 bytes an entry this is 2^32, which is 0 in 32 bits. A size computed that way would
    // pass for an empty table.
    s.ClrUsed = 0x40000000;
    TExtBitmap image;
    EXPECT_THROW(LoadBytes(image, BuildBmp(s)), EReadError);
}

// Variants that load for display only, as 32-bit pixels.
struct TVariantCase {
    const char* Name;
    TBmpRecipe Spec;
    // The format after loading, not the file's depth: 1, 4 and 16 bits and both run-length kinds
    // become pf32bit, while plain 8 and 24 bits keep their own.
    TPixelFormat Format;
    // Here y counts from the top, so in the two-row cases y = 1 is the first row of the file.
    std::vector<std::pair<std::pair<int, int>, TColor>> Pixels;  // (x, y) -> colour
};

TColor Entry(int k) {
    // An entry does not depend on the palette's length, so this also serves the cases with 2 or 16
    // colours.
    const TPaletteEntry e = TestPalette(256)[k];
    return RGBColor(e.Red, e.Green, e.Blue);
}

std::vector<TVariantCase> VariantCases() {
    std::vector<TVariantCase> cases;
    // One recipe is changed from case to case and copied into the list each time. A new case
    // inherits what the one before it set, so fields it does not want must be reset.
    TBmpRecipe s;
    s.Width = 3;
    s.Height = 2;
    // 1 bit: rows bottom-up, high bit first.
    s.Bits = 1;
    s.Table = TestPalette(2);
    // The first file row holds 1, 0, 1 and the second 0, 1, 0. Three bits take one byte, padded to
    // four.
    s.Pixels = {0b10100000, 0, 0, 0, 0b01000000, 0, 0, 0};
    cases.push_back(
        {"1 bit",
         s,
         TPixelFormat::pf32bit,
         {{{0, 0}, Entry(0)}, {{1, 0}, Entry(1)}, {{0, 1}, Entry(1)}, {{1, 1}, Entry(0)}}});
    s.Bits = 4;
    s.Table = TestPalette(16);
    // The high half of a byte is the left pixel: 0x12, 0x30 gives 1, 2, 3, and the last half byte
    // is unused.
    s.Pixels = {0x12, 0x30, 0, 0, 0x45, 0x60, 0, 0};
    cases.push_back({"4 bits",
                     s,
                     TPixelFormat::pf32bit,
                     {{{0, 1}, Entry(1)}, {{2, 1}, Entry(3)}, {{1, 0}, Entry(5)}}});
    s.Bits = 8;
    s.Table = TestPalette(256);
    s.Pixels = {1, 2, 3, 0, 4, 5, 6, 0};
    cases.push_back({"8 bits", s, TPixelFormat::pf8bit, {{{0, 0}, Entry(4)}, {{2, 1}, Entry(3)}}});
    s.Table.clear();
    s.Bits = 16;  // 5-5-5 without masks
    // Little-endian words 0x7C00, 0x03E0 and 0x001F are full red, green and blue, and 0x7FFF is
    // white. A full 5-bit value of 31 must become 255, not 248.
    s.Pixels = {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0};
    cases.push_back({"16 bits",
                     s,
                     TPixelFormat::pf32bit,
                     {{{0, 1}, RGBColor(255, 0, 0)},
                      {{1, 1}, RGBColor(0, 255, 0)},
                      {{2, 1}, RGBColor(0, 0, 255)},
                      {{0, 0}, clWhite}}});
    s.Compression = BI_BITFIELDS;  // 5-6-5
    // These values also tell whether the masks are used: read as 5-5-5, 0xF800 would give red 30
    // of 31 and 0x07E0 would have some red.
    s.Masks = {0xF800, 0x07E0, 0x001F};
    s.Pixels = {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    cases.push_back({"16 bits 5-6-5",
                     s,
                     TPixelFormat::pf32bit,
                     {{{0, 1}, RGBColor(255, 0, 0)},
                      {{1, 1}, RGBColor(0, 255, 0)},
                      {{2, 1}, RGBColor(0, 0, 255)}}});
    s.Bits = 32;
    s.Compression = BI_RGB;
    s.Masks.clear();
    // Pixels of 4 bytes need no padding, so (2, 0) lies at 12 + 2 * 4 = 20, stored blue, green,
    // red.
    s.Pixels = Pattern(24);
    cases.push_back({"32 bits",
                     s,
                     TPixelFormat::pf32bit,
                     {{{0, 1}, RGBColor(s.Pixels[2], s.Pixels[1], s.Pixels[0])},
                      {{2, 0}, RGBColor(s.Pixels[22], s.Pixels[21], s.Pixels[20])}}});
    s.Bits = 8;
    s.Compression = BI_RLE8;
    s.Table = TestPalette(256);
    // Bottom row: absolute 9, 10, 11 (padded); end of line; delta 1 right; 1 x 8; end.
    s.Pixels = {0, 3, 9, 10, 11, 0, 0, 0, 0, 2, 1, 0, 1, 8, 0, 1};
    s.SizeImage = 16;  // with 0 only stride x height bytes would be read
    // The delta skips (0, 0), which must stay black. Palette entry 0 is (0, 255, 0), so filling
    // skipped pixels with index 0 would show.
    cases.push_back({"run-length 8",
                     s,
                     TPixelFormat::pf32bit,
                     {{{0, 1}, Entry(9)},
                      {{1, 1}, Entry(10)},
                      {{2, 1}, Entry(11)},
                      {{1, 0}, Entry(8)},
                      {{0, 0}, clBlack}}});
    s.Bits = 4;
    s.Compression = BI_RLE4;
    s.Table = TestPalette(16);
    // A run alternates the two halves of its byte: 3, 0x12 gives 1, 2, 1. The absolute 4, 5, 6
    // takes two bytes, already an even count, so no padding follows, unlike the three bytes of the
    // 8-bit case.
    s.Pixels = {3, 0x12, 0, 0, 0, 3, 0x45, 0x60, 0, 1};
    s.SizeImage = 10;
    cases.push_back({"run-length 4",
                     s,
                     TPixelFormat::pf32bit,
                     {{{0, 1}, Entry(1)},
                      {{1, 1}, Entry(2)},
                      {{2, 1}, Entry(1)},
                      {{0, 0}, Entry(4)},
                      {{2, 0}, Entry(6)}}});
    s.SizeImage = 0;
    TBmpRecipe core;
    core.HeaderSize = 12;
    core.Width = 2;
    core.Height = 1;
    core.Bits = 8;
    // A core header's table has 3 bytes an entry, so the pixels start at 14 + 12 + 768 = 794.
    core.Table = TestPalette(256);
    core.Pixels = {200, 3, 0, 0};
    cases.push_back(
        {"core 8 bits", core, TPixelFormat::pf8bit, {{{0, 0}, Entry(200)}, {{1, 0}, Entry(3)}}});
    core.Bits = 24;
    core.Table.clear();
    core.Pixels = {1, 2, 3, 4, 5, 6, 0, 0};
    cases.push_back({"core 24 bits",
                     core,
                     TPixelFormat::pf24bit,
                     {{{0, 0}, RGBColor(3, 2, 1)}, {{1, 0}, RGBColor(6, 5, 4)}}});
    TBmpRecipe v5;
    // The 84 bytes beyond the first 40 are zeros, and the pixels start at 14 + 124 = 138, so the
    // reader has to go by the stored header size.
    v5.HeaderSize = 124;
    v5.Width = 1;
    v5.Bits = 24;
    v5.Pixels = {10, 20, 30, 0};
    cases.push_back(
        {"version 5 header", v5, TPixelFormat::pf24bit, {{{0, 0}, RGBColor(30, 20, 10)}}});
    return cases;
}

TEST(BmpVariants, EveryVariantLoads) {
    for (const TVariantCase& c : VariantCases()) {
        SCOPED_TRACE(c.Name);
        TExtBitmap image;
        // Without a loaded image the checks below mean nothing, so a throw ends the test here.
        ASSERT_NO_THROW(LoadBytes(image, BuildBmp(c.Spec)));
        EXPECT_EQ(image.PixelFormat(), c.Format);
        for (const auto& [at, colour] : c.Pixels)
            EXPECT_EQ(image.Pixel(at.first, at.second), colour)
                << "at " << at.first << ", " << at.second;
    }
}

TEST(BmpVariants, TruncatedVariantsNeverFail) {
    // Any prefix of a valid file that still holds the headers and table loads.
    for (const TVariantCase& c : VariantCases()) {
        const auto full = BuildBmp(c.Spec);
        // The pixels come last in the file, so this is where they start for any header size or
        // table. For the plain 8-bit case the prefixes run from 1078 to 1085 bytes, from no pixel
        // byte to all but one.
        const std::size_t headers = full.size() - c.Spec.Pixels.size();
        for (std::size_t n = headers; n < full.size(); ++n) {
            TExtBitmap image;
            EXPECT_NO_THROW(LoadBytes(image, std::span(full).first(n))) << c.Name << " " << n;
        }
    }
}

}  // namespace
}  // namespace bowmend::test
