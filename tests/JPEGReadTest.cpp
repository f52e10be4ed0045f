// Reading JPEG files into bitmaps, checked against libjpeg's own decoding.

#include <gtest/gtest.h>

#include <filesystem>

#include "JPEGCompare.h"
#include "JPEGFixtures.h"
#include "TestFiles.h"
#include "raster/image/ExtBitmap.h"
#include "raster/image/Premultiply.h"
#include "raster/jpeg/JPEG_IO.h"

namespace bowmend::test {
namespace {

// Returns the path for direct use in a read call. A name used again in the same directory replaces
// the earlier file.
std::string Store(const TTempDir& dir, const std::string& name,
                  const std::vector<std::uint8_t>& bytes) {
    const std::string file = dir.File(name);
    WriteFileBytes(file, bytes);
    return file;
}

TEST(JpegRead, GreyFileGivesTheDecodedLevelsInEightBits) {
    TTempDir dir;
    TJpegFixture flat = Gradient(9, 9, 1);
    // A flat image survives coding exactly: at quality 95 the first luma quantiser is 2, and the
    // block's DC value (77 - 128) x 8 = -408 divides by it without remainder.
    std::fill(flat.Pixels.begin(), flat.Pixels.end(), 77);
    for (const TJpegFixture& fixture : {Gradient(37, 23, 1), flat}) {
        const auto bytes = EncodeFixture(fixture);
        TExtBitmap bitmap;  // 24-bit until the file says otherwise
        ASSERT_TRUE(ReadJpegIntoBitmap(&bitmap, Store(dir, "grey.jpg", bytes), true, 0));
        EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf8bit);
        EXPECT_TRUE(IsGreyRamp(bitmap.Palette()));
        EXPECT_TRUE(MatchesDecoded(bitmap, DecodeReference(bytes, 1)));
    }
    // Reads the file the last pass of the loop left behind, the flat one, so the expected level is
    // a plain number that does not depend on the reference decoder.
    TExtBitmap bitmap;
    ReadJpegIntoBitmap(&bitmap, dir.File("grey.jpg"), true, 0);
    EXPECT_EQ(bitmap.ScanLine(4)[4], 77);
}

TEST(JpegRead, ColourFileGivesUprightBlueGreenRed) {
    TTempDir dir;
    const auto bytes = EncodeFixture(Gradient(40, 30, 3));
    TExtBitmap bitmap;
    // Starts in the wrong format, so ending in 24 bits shows that the file's format was adopted.
    bitmap.SetPixelFormat(TPixelFormat::pf8bit);
    int changes = 0;
    // Only that a change is reported matters here; the number of calls is left open.
    bitmap.OnChange = [&] { ++changes; };
    ASSERT_TRUE(ReadJpegIntoBitmap(&bitmap, Store(dir, "colour.jpg", bytes), true, 0));
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_TRUE(MatchesDecoded(bitmap, DecodeReference(bytes, 3)));
    // Top left red, bottom left blue: blue, green, red bytes in that order.
    const std::uint8_t* top = bitmap.ScanLine(0);
    const std::uint8_t* bottom = bitmap.ScanLine(29);
    EXPECT_LT(top[0], 40);
    EXPECT_GT(top[2], 215);
    EXPECT_GT(bottom[0], 215);
    EXPECT_LT(bottom[2], 40);
    EXPECT_GT(changes, 0);
}

TEST(JpegRead, ScalesRoundUp) {
    struct Case {
        std::uint8_t Scale;
        int Width, Height, Denominator;
    };
    TTempDir dir;
    const auto bytes = EncodeFixture(Gradient(1001, 601, 3));
    const std::string file = Store(dir, "big.jpg", bytes);
    // Each scale halves once more and rounds up: 1001 / 2 = 500.5 gives 501, 601 / 4 = 150.25
    // gives 151, 1001 / 8 = 125.125 gives 126. Values above 3 read at full size, tried with the
    // first one, 4, and the largest, 255.
    for (const Case& c : {Case{0, 1001, 601, 1}, Case{1, 501, 301, 2}, Case{2, 251, 151, 4},
                          Case{3, 126, 76, 8}, Case{4, 1001, 601, 1}, Case{255, 1001, 601, 1}}) {
        SCOPED_TRACE(testing::Message() << "scale " << int(c.Scale));
        TExtBitmap bitmap;
        ASSERT_TRUE(ReadJpegIntoBitmap(&bitmap, file, true, c.Scale));
        EXPECT_EQ(bitmap.Width(), c.Width);
        EXPECT_EQ(bitmap.Height(), c.Height);
        EXPECT_TRUE(MatchesDecoded(bitmap, DecodeReference(bytes, 3, c.Denominator)));
    }
}

TEST(JpegRead, PaddedRowsHaveNoShear) {
    TTempDir dir;
    // None of these widths fills a multiple of four bytes at one or three bytes a pixel: width 5
    // takes 5 or 15. Confusing the packed row length with a padded one would shift each row
    // against the one above.
    for (int channels : {1, 3})
        for (int width : {1, 2, 3, 5, 6, 7, 13}) {
            SCOPED_TRACE(testing::Message() << channels << " channels, width " << width);
            const auto bytes = EncodeFixture(Gradient(width, 11, channels));
            TExtBitmap bitmap;
            ASSERT_TRUE(ReadJpegIntoBitmap(&bitmap, Store(dir, "narrow.jpg", bytes), true, 0));
            EXPECT_TRUE(MatchesDecoded(bitmap, DecodeReference(bytes, channels)));
        }
}

// Every way of coding the same image decodes as libjpeg decodes it.
TEST(JpegRead, ProgressiveArithmeticAndRestartFiles) {
    struct Case {
        const char* Name;
        bool Progressive, Arithmetic;
        int RestartRows;
    };
    TTempDir dir;
    for (const Case& c : {Case{"progressive", true, false, 0}, Case{"arithmetic", false, true, 0},
                          Case{"progressive arithmetic", true, true, 0},
                          Case{"restart markers", false, false, 1}}) {
        SCOPED_TRACE(c.Name);
        // Neither 45 nor 37 is a multiple of 8, so the blocks on the right and bottom edges are
        // only partly used in each coding.
        TJpegFixture fixture = Gradient(45, 37, 3);
        fixture.Progressive = c.Progressive;
        fixture.Arithmetic = c.Arithmetic;
        // One restart row puts a restart marker between the rows of coded units.
        fixture.RestartRows = c.RestartRows;
        const auto bytes = EncodeFixture(fixture);
        TExtBitmap bitmap;
        ASSERT_TRUE(ReadJpegIntoBitmap(&bitmap, Store(dir, "coded.jpg", bytes), true, 0));
        EXPECT_TRUE(MatchesDecoded(bitmap, DecodeReference(bytes, 3)));
    }
}

// Four-channel files: red ink on the top half, half black on the bottom half.
TEST(JpegRead, FourChannelFilesLookRight) {
    struct Case {
        const char* Name;
        bool Ycck, AdobeMarker;
    };
    TTempDir dir;
    // The marker decides how the stored values are read: with it 255 means no ink, without it 0
    // does. YCCK is tried only with the marker, because libjpeg takes an unmarked four-component
    // file for CMYK.
    for (const Case& c : {Case{"Adobe CMYK", false, true}, Case{"Adobe YCCK", true, true},
                          Case{"plain CMYK", false, false}}) {
        SCOPED_TRACE(c.Name);
        TJpegFixture fixture;
        fixture.Width = fixture.Height = 16;
        fixture.Channels = 4;
        fixture.Ycck = c.Ycck;
        fixture.AdobeMarker = c.AdobeMarker;
        // 256 pixels of 16 x 16, so i < 128 covers rows 0 to 7. Full magenta and yellow make red;
        // black at 128 alone leaves 255 - 128 = 127 in each colour. The edge between the halves
        // falls on a block boundary, so neither colour bleeds into the other.
        for (int i = 0; i < 256; ++i) {
            std::vector<std::uint8_t> ink = i < 128 ? std::vector<std::uint8_t>{0, 255, 255, 0}
                                                    : std::vector<std::uint8_t>{0, 0, 0, 128};
            // Adobe's files store 255 for no ink.
            if (c.AdobeMarker)
                for (auto& v : ink) v = static_cast<std::uint8_t>(255 - v);
            fixture.Pixels.insert(fixture.Pixels.end(), ink.begin(), ink.end());
        }
        const std::string file = Store(dir, "cmyk.jpg", EncodeFixture(fixture));

        TExtBitmap adopted;
        ASSERT_TRUE(ReadJpegIntoBitmap(&adopted, file, true, 0));
        ASSERT_EQ(adopted.PixelFormat(), TPixelFormat::pf32bit);
        // Pixel 5 of row 3 and, below, of row 12: one sample from each half.
        const std::uint8_t* red = adopted.ScanLine(3) + 4 * 5;
        const std::uint8_t* grey = adopted.ScanLine(12) + 4 * 5;
        // The bytes are blue, green, red, alpha. The tolerance of 8 allows for lossy coding and
        // the YCCK conversion.
        EXPECT_NEAR(red[0], 0, 8);
        EXPECT_NEAR(red[1], 0, 8);
        EXPECT_NEAR(red[2], 255, 8);
        EXPECT_NEAR(grey[1], 127, 8);
        // A JPEG file has no alpha, so the fourth byte must come out opaque and exact.
        EXPECT_EQ(red[3], 255);
        EXPECT_EQ(grey[3], 255);

        TExtBitmap colour;  // 24-bit without adopting: the same colours
        ASSERT_TRUE(ReadJpegIntoBitmap(&colour, file, false, 0));
        ASSERT_EQ(colour.PixelFormat(), TPixelFormat::pf24bit);
        // Three bytes a pixel here, so the same pixel 5 starts at byte 15, with red two bytes on.
        EXPECT_NEAR(colour.ScanLine(3)[3 * 5 + 2], 255, 8);
        EXPECT_NEAR(colour.ScanLine(3)[3 * 5], 0, 8);
    }
}

TEST(JpegRead, PremultipliesByAlpha) {
    // Five pixels of blue, green, red, alpha, with alpha itself left unchanged. Alpha 128 turns
    // 100 into 12800 / 255 = 50, alpha 0 clears the colours, and alpha 255 keeps them. In the last
    // pixel 3 x 128 / 255 is 1.5 and must give 1, which rounding would make 2.
    std::uint8_t pixels[] = {255, 100, 0,   128, 200, 10, 255, 0, 7,   8,
                             9,   255, 255, 255, 255, 1,  1,   3, 254, 128};
    PremultiplyRow(pixels, 5);
    // Truncated, not rounded: 1 x 128 / 255 gives 0.
    const std::uint8_t expected[] = {128, 50,  0, 128, 0, 0, 0, 0, 7,   8,
                                     9,   255, 1, 1,   1, 1, 0, 1, 127, 128};
    EXPECT_TRUE(std::equal(std::begin(pixels), std::end(pixels), std::begin(expected)));
}

TEST(JpegRead, ConvertsIntoTheBitmapsOwnFormatWithoutAdopting) {
    TTempDir dir;
    const auto colourBytes = EncodeFixture(Gradient(21, 9, 3));
    const auto greyBytes = EncodeFixture(Gradient(21, 9, 1));

    TExtBitmap grey;
    grey.SetPixelFormat(TPixelFormat::pf8bit);
    // All 256 entries are the same colour, so a grey ramp put in its place would show. Matching
    // colours to this palette could not give the levels expected below either: the bytes have to
    // be the file's grey levels themselves.
    TPalette palette(256, TPaletteEntry{1, 2, 3, 0});
    grey.SetPalette(palette);
    ASSERT_TRUE(ReadJpegIntoBitmap(&grey, Store(dir, "colour.jpg", colourBytes), false, 0));
    EXPECT_EQ(grey.PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(grey.Palette(), palette);  // an 8-bit bitmap keeps its palette
    EXPECT_TRUE(MatchesDecoded(grey, DecodeReference(colourBytes, 1)));

    TExtBitmap colour;
    ASSERT_TRUE(ReadJpegIntoBitmap(&colour, Store(dir, "grey.jpg", greyBytes), false, 0));
    EXPECT_EQ(colour.PixelFormat(), TPixelFormat::pf24bit);
    // Each grey level must be repeated in all three colour bytes of its pixel.
    const TDecodedJpeg levels = DecodeReference(greyBytes, 1);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 21; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(colour.ScanLine(y)[3 * x + c], levels.Pixels[y * 21 + x]);

    TExtBitmap wide;
    // Without adopting, a 32-bit bitmap cannot take a three-component file: the read gives false
    // and leaves the 2 x 2 size alone.
    wide.Allocate(2, 2, TPixelFormat::pf32bit);
    EXPECT_FALSE(ReadJpegIntoBitmap(&wide, dir.File("colour.jpg"), false, 0));
    EXPECT_EQ(wide.Width(), 2);
    // A null bitmap is a plain false as well, even though the file itself is readable.
    EXPECT_FALSE(ReadJpegIntoBitmap(nullptr, dir.File("colour.jpg"), true, 0));
}

// Overwrites bytes in a copy and keeps the length, so offsets found in the original stay valid;
// the replacement must fit before the end.
std::vector<std::uint8_t> Patched(std::vector<std::uint8_t> bytes, std::size_t offset,
                                  std::vector<std::uint8_t> with) {
    std::copy(with.begin(), with.end(), bytes.begin() + offset);
    return bytes;
}

// Files that cannot be read give false before the bitmap is touched.
TEST(JpegRead, UnusableFilesLeaveTheBitmapAlone) {
    TTempDir dir;
    const auto good = EncodeFixture(Gradient(16, 8, 3));
    const std::size_t sof = FindMarker(good, 0xC0);
    ASSERT_NE(sof, std::string::npos);
    // A fixed formula instead of random numbers keeps a failure repeatable. The first byte is 0,
    // so the data does not even start like a marker.
    std::vector<std::uint8_t> garbage(3000);
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<std::uint8_t>(i * 7919 >> 3);
    TJpegFixture twoChannels = Gradient(8, 8, 1);
    // Changed only after Gradient has run, as the gradient has no two-channel form; the pixels
    // then grow to two samples each.
    twoChannels.Channels = 2;
    twoChannels.Pixels.resize(8 * 8 * 2, 100);
    std::filesystem::create_directory(dir.File("folder.jpg"));

    // The cut at offset 6 of the frame header falls between the two bytes of the height. In the
    // absurd size 0x7530 is 30000 rows and 0x9C40 is 40000 columns, which makes 3600000000 bytes.
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> files = {
        {"empty", {}},
        {"garbage", garbage},
        {"cut in the header", std::vector<std::uint8_t>(good.begin(), good.begin() + sof + 6)},
        {"12-bit samples", Patched(good, sof + 4, {12})},
        {"two channels", EncodeFixture(twoChannels)},
        // 3 x 40000 x 30000 bytes is over the 2 GiB cap.
        {"absurd size", Patched(good, sof + 5, {0x75, 0x30, 0x9C, 0x40})},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        TExtBitmap bitmap;
        bitmap.Allocate(3, 2, TPixelFormat::pf24bit);
        // Marks one byte in the second row: a bitmap allocated again at the same size would pass
        // the size checks but lose this value.
        bitmap.ScanLine(1)[4] = 99;
        EXPECT_FALSE(ReadJpegIntoBitmap(&bitmap, Store(dir, "bad.jpg", bytes), true, 0));
        EXPECT_EQ(bitmap.Width(), 3);
        EXPECT_EQ(bitmap.Height(), 2);
        EXPECT_EQ(bitmap.ScanLine(1)[4], 99);
    }
    TExtBitmap bitmap;
    EXPECT_FALSE(ReadJpegIntoBitmap(&bitmap, dir.File("missing.jpg"), true, 0));
    EXPECT_FALSE(ReadJpegIntoBitmap(&bitmap, dir.File("folder.jpg"), true, 0));
}

TEST(JpegRead, FailedDecodingLeavesTheNewSize) {
    TTempDir dir;
    // Without quantisation tables the header reads, the image does not.
    const auto bytes = WithoutSegments(EncodeFixture(Gradient(16, 8, 1)), 0xDB);
    TExtBitmap bitmap;
    // Unlike files refused by their header, this one fails once the bitmap has taken the file's
    // size and format, so callers must not expect the old contents after every false.
    EXPECT_FALSE(ReadJpegIntoBitmap(&bitmap, Store(dir, "noquant.jpg", bytes), true, 0));
    EXPECT_EQ(bitmap.Width(), 16);
    EXPECT_EQ(bitmap.Height(), 8);
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf8bit);
}

// Damage after the header gives an image with the damage filled in, or false.
TEST(JpegRead, DamagedImageDataEndsInAnImageOrFalse) {
    TTempDir dir;
    const auto bytes = EncodeFixture(Gradient(64, 64, 3));
    const TDecodedJpeg whole = DecodeReference(bytes, 3);
    const std::size_t sos = FindMarker(bytes, 0xDA);
    ASSERT_NE(sos, std::string::npos);

    // Keeps everything up to the middle between the first scan and the end of the file, so about
    // half of the coded data is gone.
    const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + (sos + bytes.size()) / 2);
    TExtBitmap bitmap;
    ASSERT_TRUE(ReadJpegIntoBitmap(&bitmap, Store(dir, "cut.jpg", cut), true, 0));
    ASSERT_EQ(bitmap.Height(), 64);
    // Only the first eight rows are compared, well above the cut. Lowering Height is enough, since
    // Pixels runs from the top down and those rows come first.
    TDecodedJpeg topRows = whole;
    topRows.Height = 8;
    TExtBitmap top;
    top.Allocate(64, 8, TPixelFormat::pf24bit);
    for (int y = 0; y < 8; ++y) std::copy_n(bitmap.ScanLine(y), 64 * 3, top.ScanLine(y));
    EXPECT_TRUE(MatchesDecoded(top, topRows));

    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::vector<std::uint8_t> scrambled = bytes;
        // Starts 20 bytes past the scan marker, beyond the 14 bytes of marker and scan header, so
        // the headers stay intact and the size remains 64. The step runs from every byte (seed 7)
        // to every seventh (seed 6), and the changed values wrap at 256.
        for (std::size_t i = sos + 20; i < scrambled.size(); i += 1 + seed % 7)
            scrambled[i] = static_cast<std::uint8_t>(scrambled[i] * seed + seed);
        TExtBitmap image;
        // Both outcomes are accepted: the call must come back, and if it reports an image, that
        // image has the declared width.
        if (ReadJpegIntoBitmap(&image, Store(dir, "scrambled.jpg", scrambled), true, 0)) {
            EXPECT_EQ(image.Width(), 64);
        }
    }
}

TEST(JpegRead, NonAsciiPath) {
    TTempDir dir;
    const auto bytes = EncodeFixture(Gradient(12, 10, 3));
    TExtBitmap bitmap;
    // The name mixes accented Latin letters, a dash and Chinese characters, which no one-byte code
    // page holds together, so a path narrowed on the way to the codec would not find the file.
    ASSERT_TRUE(ReadJpegIntoBitmap(&bitmap, Store(dir, "Größe – 画像 ñ.jpg", bytes), true, 0));
    EXPECT_TRUE(MatchesDecoded(bitmap, DecodeReference(bytes, 3)));
}

}  // namespace
}  // namespace bowmend::test
