// Writing bitmaps as JPEG files, checked by decoding them with libjpeg.

#include <gtest/gtest.h>

#include <filesystem>

#include "JPEGCompare.h"
#include "JPEGFixtures.h"
#include "TestFiles.h"
#include "platform/Exceptions.h"
#include "raster/image/ExtBitmap.h"
#include "raster/jpeg/IJL.h"
#include "raster/jpeg/JPEGRecord.h"
#include "raster/jpeg/JPEG_IO.h"

namespace bowmend::test {
namespace {

// Saves small bitmaps into a temporary folder with WriteBitmapAsJpeg and decodes the files with
// DecodeReference. Most expected values come from EncodeGradient, which encodes the same gradient
// at the same size and quality, so that whole pixel buffers and quantisation tables can be
// compared for equality. WriteError turns a failed write into text that a test can compare, and
// FilesIn counts folder entries to show that nothing extra was left there.
std::size_t FilesIn(const std::string& dir) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir),
                                                  std::filesystem::directory_iterator()));
}

// Catches the error so the test can check its exact class and message.
std::string WriteError(const TExtBitmap& bitmap, const std::string& file,
                       const std::string& comment = "") {
    try {
        WriteBitmapAsJpeg(bitmap, file, 88, comment, false);
    } catch (const EWriteError& error) {
        return error.what();
    } catch (const std::exception& error) {
        // The prefix makes the comparison fail for an exception of another class even when its
        // message is the expected one.
        return std::string("wrong class: ") + error.what();
    }
    // Reached whenever the write returns normally, whether it returned true or false.
    return "no error";
}

// Size and quality must equal those of the bitmap under test, or the comparison says nothing about
// the writer.
std::vector<std::uint8_t> EncodeGradient(int width, int height, int quality) {
    TJpegFixture same;
    same.Width = width;
    same.Height = height;
    same.Pixels = CornerGradient(width, height, 3);
    same.Quality = quality;
    return EncodeFixture(same);
}

TEST(JpegWrite, ColourBitmapsGiveYCbCrFilesWithoutShear) {
    TTempDir dir;
    // Rows of 24-bit pixels padded to four bytes, as in Windows bitmaps, have 1, 1, 2 and 0 spare
    // bytes at these widths. A wrong row length would shift each row against the one before.
    for (int width : {1, 5, 6, 64}) {
        SCOPED_TRACE(testing::Message() << "width " << width);
        TExtBitmap bitmap;
        FillCornerGradient(bitmap, width, 19, TPixelFormat::pf24bit);
        const std::string file = dir.File("out.jpg");
        ASSERT_TRUE(WriteBitmapAsJpeg(bitmap, file, 92, "", false));
        const TDecodedJpeg decoded = DecodeReference(ReadFileBytes(file), 3);
        EXPECT_EQ(decoded.ColourSpace, 3);  // YCbCr
        EXPECT_EQ(decoded.FileComponents, 3);
        // Luma factors of 2 by 2 mean chroma at half resolution both ways. Blocks then cover 16 by
        // 16 pixels, so the 19 rows end in a partly filled one.
        EXPECT_EQ(decoded.HSampling[0], 2);
        EXPECT_EQ(decoded.VSampling[0], 2);
        // Exactly what libjpeg makes of the same pixels: no shear, no swapped channels.
        EXPECT_EQ(decoded.Pixels, DecodeReference(EncodeGradient(width, 19, 92), 3).Pixels);
    }
}

TEST(JpegWrite, EightBitBitmapsAsColourOrGrey) {
    struct Case {
        bool GreyOutput;
        int Components, ColourSpace;
    };
    TTempDir dir;
    TExtBitmap bitmap;
    FillCornerGradient(bitmap, 30, 17, TPixelFormat::pf8bit);
    // All 256 entries are one colour, so a writer that looked pixels up here would flatten the
    // gradient and fail the comparison below.
    bitmap.SetPalette(TPalette(256, TPaletteEntry{200, 0, 0, 0}));  // not consulted
    for (const Case& c : {Case{false, 3, 3}, Case{true, 1, 1}}) {
        SCOPED_TRACE(c.GreyOutput ? "grey output" : "colour output");
        const std::string file = dir.File("grey.jpg");
        ASSERT_TRUE(WriteBitmapAsJpeg(bitmap, file, 95, "", c.GreyOutput));
        const auto bytes = ReadFileBytes(file);
        // Decoding to one component gives the luma for either kind of file, so both can be held
        // against the same 8-bit bitmap.
        const TDecodedJpeg header = DecodeReference(bytes, 1);
        EXPECT_EQ(header.FileComponents, c.Components);
        EXPECT_EQ(header.ColourSpace, c.ColourSpace);
        EXPECT_EQ(header.HSampling[0], c.GreyOutput ? 1 : 2);
        EXPECT_TRUE(MatchesDecoded(bitmap, header, 4));
        // Looks grey: red, green and blue agree.
        const TDecodedJpeg rgb = DecodeReference(bytes, 3);
        // Three bytes a pixel. The small tolerance leaves room for the rounding of the conversion
        // from YCbCr.
        for (std::size_t i = 0; i < rgb.Pixels.size(); i += 3) {
            ASSERT_NEAR(rgb.Pixels[i], rgb.Pixels[i + 1], 2);
            ASSERT_NEAR(rgb.Pixels[i], rgb.Pixels[i + 2], 2);
        }
    }
}

TEST(JpegWrite, QualityAndCommentReachTheFile) {
    TTempDir dir;
    TExtBitmap bitmap;
    FillCornerGradient(bitmap, 16, 16, TPixelFormat::pf24bit);
    // Two UTF-8 characters, then a control byte and 0xFF, which UTF-8 never contains: the comment
    // has to pass as plain bytes. The space after 0xFF also ends the escape, which would otherwise
    // take the "e" of "end" as another hex digit.
    const std::string comment = "Corrected by Bowmend \xC2\xA9 \xE2\x80\x94 \x01\xFF end";
    const std::string file = dir.File("q.jpg");
    ASSERT_TRUE(WriteBitmapAsJpeg(bitmap, file, 88, comment, false));
    const TDecodedJpeg decoded = DecodeReference(ReadFileBytes(file), 3);
    ASSERT_EQ(decoded.Comments.size(), 1u);
    EXPECT_EQ(decoded.Comments[0], comment);

    EXPECT_EQ(decoded.LumaQuant, DecodeReference(EncodeGradient(16, 16, 88), 3).LumaQuant);
    // One step of quality already changes the table, so equality with 88 above shows that the
    // exact number arrived.
    EXPECT_NE(decoded.LumaQuant, DecodeReference(EncodeGradient(16, 16, 87), 3).LumaQuant);
}

TEST(JpegWrite, CommentsOnlyFromVersionOnePointFiftyOne) {
    struct Case {
        std::int32_t Major, Minor;
        bool Writes;
    };
    // 1.50 is just below the limit. 2.51 and 0.60 show that the major number must be exactly 1, so
    // a later major version does not count.
    for (const Case& c : {Case{1, 51, true}, Case{1, 99, true}, Case{1, 50, false},
                          Case{2, 51, false}, Case{0, 60, false}}) {
        const TJpegLibVersion version{c.Major, c.Minor, "", ""};
        EXPECT_EQ(WritesComments(version), c.Writes) << c.Major << "." << c.Minor;
    }
    // The library in use must itself qualify, or the comment test above could not pass.
    EXPECT_TRUE(WritesComments(*ijlGetLibVersion()));
}

TEST(JpegWrite, EmptyBitmapWritesNothing) {
    TTempDir dir;
    // One zero dimension is enough to make a bitmap empty; the result is then false, not an
    // exception.
    for (const auto& [width, height] : {std::pair{0, 0}, std::pair{5, 0}, std::pair{0, 5}}) {
        TExtBitmap bitmap;
        bitmap.SetSize(width, height);
        EXPECT_FALSE(WriteBitmapAsJpeg(bitmap, dir.File("none.jpg"), 88, "x", false));
    }
    EXPECT_EQ(FilesIn(dir.Path()), 0u);
}

TEST(JpegWrite, FailuresRaiseTheWriteErrorAndKeepTheOldFile) {
    TTempDir dir;
    const std::string file = dir.File("old.jpg");
    const std::vector<std::uint8_t> old(100, 42);
    WriteFileBytes(file, old);
    TExtBitmap wide;
    wide.Allocate(4, 4, TPixelFormat::pf32bit);
    TExtBitmap colour;
    FillCornerGradient(colour, 8, 8, TPixelFormat::pf24bit);

    // The fixed text, then the path and the reason: the codec's, the system's or ours.
    const std::string quoted = "\"" + file + "\"";
    EXPECT_EQ(WriteError(wide, file),
              "Error writing JPEG to file " + quoted +
                  ": Cannot save bitmap as JPEG with specified PixelFormat");
    // A JPEG segment stores its length in 16 bits and counts those two bytes too, which leaves
    // 65535 - 2 = 65533 for the text.
    EXPECT_EQ(WriteError(colour, file, std::string(70000, 'c')),
              "Error writing JPEG to file " + quoted + ": the comment is longer than 65533 bytes");
    // Here the path is missing from the fixed text, because the reason already names the file.
    EXPECT_EQ(WriteError(colour, dir.File("no/such/folder.jpg")),
              "Error writing JPEG to file: Cannot create file \"" + dir.File("no/such/folder.jpg") +
                  "\". No such file or directory");
#ifdef _WIN32
    const char* underAFile = "No such file or directory";  // Windows finds no such path
#else
    // POSIX reports a regular file used as a folder with an error of its own.
    const char* underAFile = "Not a directory";
#endif
    EXPECT_EQ(WriteError(colour, file + "/under-a-file.jpg"),
              "Error writing JPEG to file: Cannot create file \"" + file + "/under-a-file.jpg\". " +
                  underAFile);
    TExtBitmap tooWide;
    // One pixel past the codec's limit, so the refusal comes from the codec itself.
    tooWide.Allocate(65501, 1, TPixelFormat::pf24bit);
    EXPECT_EQ(WriteError(tooWide, file), "Error writing JPEG to file " + quoted +
                                             ": Maximum supported image dimension is 65500 pixels");
    // Checked after all the failures, three of which were aimed at this very file.
    EXPECT_EQ(ReadFileBytes(file), old);
    EXPECT_EQ(FilesIn(dir.Path()), 1u);  // no temporary file left behind
}

TEST(JpegWrite, ReplacesAnExistingFile) {
    TTempDir dir;
    const std::string file = dir.File("out.jpg");
    WriteFileBytes(file, std::vector<std::uint8_t>(5000, 1));
    TExtBitmap bitmap;
    FillCornerGradient(bitmap, 20, 10, TPixelFormat::pf24bit);
    ASSERT_TRUE(WriteBitmapAsJpeg(bitmap, file, 90, "", false));
    EXPECT_EQ(DecodeReference(ReadFileBytes(file), 3).Pixels,
              DecodeReference(EncodeGradient(20, 10, 90), 3).Pixels);
    // The new file took the old one's name, with no second entry beside it.
    EXPECT_EQ(FilesIn(dir.Path()), 1u);
}

TEST(JpegWrite, NonAsciiPathRoundTrip) {
    TTempDir dir;
    // Dash, Japanese characters and accented letter must survive both writing and reading, and the
    // name has a dot before its extension.
    const std::string file = dir.File("Ergebnis – 結果 ñ.bowfix.jpg");
    TExtBitmap bitmap;
    FillCornerGradient(bitmap, 20, 10, TPixelFormat::pf24bit);
    ASSERT_TRUE(WriteBitmapAsJpeg(bitmap, file, 90, "", false));
    TExtBitmap back;
    ASSERT_TRUE(ReadJpegIntoBitmap(&back, file, true, 0));
    EXPECT_TRUE(MatchesDecoded(back, DecodeReference(ReadFileBytes(file), 3)));
}

}  // namespace
}  // namespace bowmend::test
