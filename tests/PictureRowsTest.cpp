// BMP and JPEG files row by row against their whole-image readings and writings.

#include <gtest/gtest.h>

#include "BMPBuilder.h"
#include "JPEGFixtures.h"
#include "platform/Exceptions.h"
#include "raster/bmp/BMPFormat.h"
#include "raster/bmp/BMPRows.h"
#include "raster/jpeg/JPEGRows.h"
#include "raster/jpeg/JPEG_IO.h"

namespace bowmend::test {
namespace {

// The cast on the first factor makes the whole product std::size_t, so it is not worked out in
// int. The rows lie tightly one after another with no padding; code that needs a file layout pads
// them itself.
std::vector<std::uint8_t> Rows(int width, int height, int channels, unsigned seed) {
    return Pattern(static_cast<std::size_t>(width) * height * channels, seed);
}

// Turns tight rows, top row first, into the order and spacing a BMP file stores. The stride is the
// row rounded up to a multiple of 4: 5 pixels of 3 bytes are 15, stored as 16. With a height of 3,
// row 0 goes to offset 32 and row 2 to offset 0. The padding bytes stay zero from the buffer's
// construction.
std::vector<std::uint8_t> PaddedBottomUp(const std::vector<std::uint8_t>& rows, int width,
                                         int height, int channels) {
    const std::size_t row = std::size_t(width) * channels, stride = (row + 3) / 4 * 4;
    std::vector<std::uint8_t> stored(stride * height, 0);
    for (int y = 0; y < height; ++y)
        std::copy_n(&rows[y * row], row, &stored[(height - 1 - y) * stride]);
    return stored;
}

// Takes the file by value, so the resize cuts a copy and the caller's bytes stay whole.
std::vector<std::uint8_t> HeadersOf(std::vector<std::uint8_t> file) {
    file.resize(HeadersSize);
    return file;
}

// Starts from recipes that are taken and changes a few fields in a copy for each refusal, so a
// wrong answer points at those fields. A refusal is a null pointer; an exception would fail the
// test.
TEST(BmpRows, TakesOnlyFilesTheReadingTakesAsTheyStand) {
    TBmpRecipe plain;
    plain.Width = 5;
    plain.Height = 3;
    plain.Pixels = PaddedBottomUp(Rows(5, 3, 3, 1), 5, 3, 3);
    auto grey = plain;
    grey.Bits = 8;
    grey.Table = GreyRamp();
    grey.Pixels = PaddedBottomUp(Rows(5, 3, 1, 2), 5, 3, 1);
    auto paletteRepair = grey;
    // Table and pixels stay those of the grey recipe, so the outcome turns on these two counts
    // alone.
    paletteRepair.ClrUsed = paletteRepair.ClrImportant = 224;
    auto sizeRepair = grey;
    sizeRepair.Width = 2080;
    sizeRepair.Pixels = PaddedBottomUp(Rows(2080, 3, 1, 3), 2080, 3, 1);
    auto runLength = grey;
    runLength.Compression = BI_RLE8;
    // In BI_RLE8 data the pair 0, 1 marks the end of the bitmap, so the stream ends before it
    // gives a pixel.
    runLength.Pixels = {0, 1};
    auto bits32 = plain;
    bits32.Bits = 32;
    // No padding step is needed: 5 pixels of 4 bytes are 20, already a multiple of 4.
    bits32.Pixels = Rows(5, 3, 4, 4);
    auto emptyImage = plain;
    emptyImage.Width = 0;
    emptyImage.Pixels.clear();
    auto twoPlanes = plain;
    twoPlanes.Planes = 2;
    auto topDown = plain;
    // A negative height marks a BMP whose rows are stored top row first. The pixel bytes are left
    // as they were, since this test looks at whether the file opens and not at what it shows.
    topDown.Height = -3;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool taken;
    } cases[] = {
        {"24 bits", BuildBmp(plain), true},
        {"8 bits", BuildBmp(grey), true},
        {"top-down", BuildBmp(topDown), true},
        {"palette repair", BuildBmp(paletteRepair), false},
        {"image-size repair", BuildBmp(sizeRepair), false},
        {"run lengths", BuildBmp(runLength), false},
        {"32 bits", BuildBmp(bits32), false},
        {"empty image", BuildBmp(emptyImage), false},
        {"two planes: retried", BuildBmp(twoPlanes), false},
        {"headers only", HeadersOf(BuildBmp(plain)), false},
        {"no BMP", {'n', 'o', 't', ' ', 'a', ' ', 'B', 'M', 'P'}, false},
    };
    TTempDir dir;
    for (const Case& c : cases) {
        WriteFileBytes(dir.File("in.bmp"), c.bytes);
        EXPECT_EQ(OpenBmpRows(dir.File("in.bmp")) != nullptr, c.taken) << c.name;
    }
    // A file that does not exist is answered like one that is not taken: with null, not with an
    // exception.
    EXPECT_EQ(OpenBmpRows(dir.File("missing.bmp")), nullptr);
}

// Rows in batches of an odd size, so batches and chunks of the codec never line up.
std::vector<std::uint8_t> ReadAll(TPictureRowReader& reader, int batch) {
    // Bytes of a row without padding, one a pixel for pf8bit and otherwise three. ImageRows leaves
    // the padding out too, so the two results can be compared directly.
    const std::size_t row =
        std::size_t(reader.Width()) * (reader.PixelFormat() == TPixelFormat::pf8bit ? 1 : 3);
    // The filler makes a row the reader never wrote stand out, where zeros could pass for black
    // pixels.
    std::vector<std::uint8_t> all(row * reader.Height(), 0xEE);
    for (int y = 0; y < reader.Height(); y += batch) {
        std::vector<std::uint8_t*> rows;
        // The last batch shrinks to what is left: 19 rows in batches of 5 are asked for as 5, 5, 5
        // and 4. ReadRows is told no row number, so the reader must go on from where the last call
        // ended.
        for (int k = y; k < std::min(reader.Height(), y + batch); ++k)
            rows.push_back(&all[row * k]);
        reader.ReadRows(rows.data(), static_cast<int>(rows.size()));
    }
    return all;
}

std::vector<std::uint8_t> ImageRows(const TExtBitmap& image) {
    // Counts the visible bytes of a scan line, 21 for 7 pixels of 24 bits, so padding bytes cannot
    // make two equal pictures differ.
    const std::size_t row = std::size_t(image.Width()) * BitsPerPixel(image.PixelFormat()) / 8;
    std::vector<std::uint8_t> all;
    for (int y = 0; y < image.Height(); ++y)
        all.insert(all.end(), image.ScanLine(y), image.ScanLine(y) + row);
    return all;
}

// LoadFromFile is the reference: whatever it makes of a file, damaged ones included, the row
// reader must give in format, palette, pixels and number of missing rows, for each batch size.
TEST(BmpRows, ReadsTheRowsLoadFromFileReads) {
    struct Case {
        const char* name;
        int width, height, bits;
        std::size_t cut;  // bytes of pixel data dropped from the end
        bool topDown;
    } cases[] = {
        {"24 bits", 7, 19, 24, 0, false},     {"8 bits", 5, 23, 8, 0, false},
        {"top-down", 6, 9, 24, 0, true},      {"cut in a row", 7, 19, 24, 30, false},
        {"cut, top-down", 7, 19, 8, 9, true}, {"one row left", 4, 4, 24, 36, false},
    };
    TTempDir dir;
    for (const Case& c : cases)
        for (int batch : {1, 5, 64}) {
            SCOPED_TRACE(testing::Message() << c.name << ", batches of " << batch);
            TBmpRecipe r;
            r.Width = c.width;
            r.Height = c.topDown ? -c.height : c.height;
            r.Bits = static_cast<std::uint16_t>(c.bits);
            if (c.bits == 8) r.Table = TestPalette(40), r.ClrUsed = 40;
            // Stride times height: 7 pixels of 24 bits are 21 bytes, rounded up to 24, and 19 such
            // rows make 456. The pattern fills the padding too, so a reader that took padding for
            // pixels would show.
            r.Pixels = Pattern((c.width * c.bits / 8 + 3) / 4 * 4 * c.height, 9);
            // The cuts fall at different places. 30 bytes off rows of 24 lose one whole row and
            // part of the next; 9 off rows of 8 do the same by a single byte; 36 of 48 leave
            // exactly one row of 12.
            r.Pixels.resize(r.Pixels.size() - c.cut);
            WriteFileBytes(dir.File("in.bmp"), BuildBmp(r));
            TExtBitmap whole;
            whole.LoadFromFile(dir.File("in.bmp"));
            const auto rows = OpenBmpRows(dir.File("in.bmp"));
            // Must stop the test here on null, since the lines below go through the pointer.
            ASSERT_NE(rows, nullptr);
            EXPECT_EQ(rows->PixelFormat(), whole.PixelFormat());
            EXPECT_EQ(rows->Palette(), whole.Palette());
            EXPECT_EQ(ReadAll(*rows, batch), ImageRows(whole));
            EXPECT_EQ(rows->MissingRows(), whole.MissingRows);
        }
}

// The JPEG counterpart of the BMP test above, with LoadJpegFile as the reference. The batch sizes
// do not divide the heights evenly in general: 45 rows by 7 are six batches of 7 and one of 3, so
// calls with fewer rows are covered too.
TEST(JpegRows, ReadsTheRowsLoadJpegFileReads) {
    struct Case {
        const char* name;
        int width, height, channels = 3;
        bool progressive = false, arithmetic = false, ycck = false, adobeMarker = true;
        std::size_t keep = 0;  // bytes kept of the file, 0 for all
    } cases[] = {
        {"colour", 37, 45},
        {"grey", 37, 45, 1},
        {"CMYK", 21, 17, 4},
        {"YCCK without marker", 21, 17, 4, false, false, true, false},
        {"progressive", 40, 33, 3, true},
        {"arithmetic", 40, 70, 3, false, true},
        {"cut short", 64, 64, 3, false, false, false, true, 900},
    };
    TTempDir dir;
    for (const Case& c : cases)
        for (int batch : {1, 7, 40}) {
            SCOPED_TRACE(testing::Message() << c.name << ", batches of " << batch);
            TJpegFixture fixture;
            fixture.Width = c.width;
            fixture.Height = c.height;
            fixture.Channels = c.channels;
            fixture.Pixels = CornerGradient(c.width, c.height, c.channels);
            fixture.Progressive = c.progressive;
            fixture.Arithmetic = c.arithmetic;
            fixture.RestartRows = c.arithmetic ? 1 : 0;
            fixture.Ycck = c.ycck;
            fixture.AdobeMarker = c.adobeMarker;
            auto bytes = EncodeFixture(fixture);
            // Drops the tail of the encoded file, so the data breaks off within the picture and
            // the comparison of missing rows below has something to compare.
            if (c.keep > 0) bytes.resize(c.keep);
            WriteFileBytes(dir.File("in.jpg"), bytes);
            TExtBitmap whole;
            LoadJpegFile(whole, dir.File("in.jpg"));
            // Four channels are corrected as the colours they show.
            whole.SetPixelFormat(whole.PixelFormat() == TPixelFormat::pf32bit
                                     ? TPixelFormat::pf24bit
                                     : whole.PixelFormat());
            // A refusal comes as EInvalidGraphic here, not as the null pointer OpenBmpRows gives;
            // the next test holds it to that.
            const auto rows = OpenJpegRows(dir.File("in.jpg"));
            EXPECT_EQ(rows->PixelFormat(), whole.PixelFormat());
            EXPECT_EQ(rows->Palette(), whole.Palette());
            EXPECT_EQ(ReadAll(*rows, batch), ImageRows(whole));
            EXPECT_EQ(rows->MissingRows(), whole.MissingRows);
        }
}

// Both ways of reading must refuse a file with the same message, so a user sees one text whichever
// path ran. The files are an empty one, one that breaks off right after its opening marker, and a
// complete one with an unsupported channel count.
TEST(JpegRows, RefusesWhatLoadJpegFileRefuses) {
    TTempDir dir;
    std::vector<std::vector<std::uint8_t>> files = {
        {},
        {0xFF, 0xD8, 0xFF},
    };
    TJpegFixture twoChannels;
    twoChannels.Width = twoChannels.Height = 8;
    twoChannels.Channels = 2;
    twoChannels.Pixels = Rows(8, 8, 2, 5);
    files.push_back(EncodeFixture(twoChannels));
    for (const auto& bytes : files) {
        WriteFileBytes(dir.File("in.jpg"), bytes);
        TExtBitmap whole;
        std::string expected;
        try {
            LoadJpegFile(whole, dir.File("in.jpg"));
        } catch (const EInvalidGraphic& e) {
            expected = e.what();
        }
        // An empty text means LoadJpegFile raised nothing, and then there is no message to hold
        // the row reader to.
        ASSERT_FALSE(expected.empty());
        try {
            OpenJpegRows(dir.File("in.jpg"));
            ADD_FAILURE() << "opened";
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.what(), expected);
        }
    }
}

// The files must agree byte for byte, so row padding counts as well. The widths 1, 2, 5, 33 and
// 600 give rows of 3, 6, 15, 99 and 1800 bytes, which need 1, 2, 1, 1 and 0 bytes of padding.
TEST(PictureRows, WritersWriteWhatTheWholeImageWritersWrite) {
    struct Case {
        int width, height;
    } cases[] = {{1, 1}, {2, 3}, {5, 300}, {33, 17}, {600, 5}};
    TTempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        // Results come with their padding bytes zero, as a new image has them.
        TExtBitmap image;
        image.Allocate(c.width, c.height, TPixelFormat::pf24bit);
        const auto pixels = Rows(c.width, c.height, 3, 11);
        for (int y = 0; y < c.height; ++y)
            std::copy_n(&pixels[3 * std::size_t(c.width) * y], 3 * c.width, image.ScanLine(y));
        image.SaveToFile(dir.File("whole.bmp"));
        WriteBitmapAsJpeg(image, dir.File("whole.jpg"), 88, "credit", false);
        const auto bmp = CreateBmpRows(dir.File("rows.bmp"), c.width, c.height);
        // The 88 and the "credit" text must be the ones given to WriteBitmapAsJpeg above, or the
        // files would differ for that reason alone.
        const auto jpeg = CreateJpegRows(dir.File("rows.jpg"), c.width, c.height, 88, "credit");
        for (int y = 0; y < c.height; ++y) {
            // Rows go in top row first, one a call; WriteRows takes an array of row pointers, here
            // the address of a single one.
            const std::uint8_t* row = image.ScanLine(y);
            bmp->WriteRows(&row, 1);
            jpeg->WriteRows(&row, 1);
        }
        // Commit follows the last row and comes before the files are read back for the comparison.
        bmp->Commit();
        jpeg->Commit();
        EXPECT_EQ(ReadFileBytes(dir.File("rows.bmp")), ReadFileBytes(dir.File("whole.bmp")));
        EXPECT_EQ(ReadFileBytes(dir.File("rows.jpg")), ReadFileBytes(dir.File("whole.jpg")));
    }
}

TEST(PictureRows, WritersRefuseAsTheWholeImageWritersDo) {
    TTempDir dir;
    // The folder "none" is never made, so no file can be created under this name.
    const std::string missing = dir.File("none/out");
    TExtBitmap image;
    RandomImage(image, TPixelFormat::pf24bit, 4, 4, 1);
    for (const char* ext : {".bmp", ".jpg"}) {
        const std::string name = missing + ext;
        std::string expected, got;
        try {
            if (std::string(ext) == ".bmp")
                image.SaveToFile(name);
            else
                WriteBitmapAsJpeg(image, name, 88, "credit", false);
        } catch (const Exception& e) {
            expected = e.what();
        }
        try {
            if (std::string(ext) == ".bmp")
                CreateBmpRows(name, 4, 4);
            else
                CreateJpegRows(name, 4, 4, 88, "credit");
        } catch (const Exception& e) {
            got = e.what();
        }
        // Without this check, two calls that both raised nothing would leave two empty strings and
        // pass as equal.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(got, expected);
    }
    // Too large for the format's 32-bit sizes, refused before any file is made.
    EXPECT_THROW(CreateBmpRows(dir.File("huge.bmp"), 50000, 50000), EWriteError);
}

}  // namespace
}  // namespace bowmend::test
