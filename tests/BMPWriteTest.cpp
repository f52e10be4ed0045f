// Writing BMP files: layout of what is written, round trips, and safe replacement.

#include <gtest/gtest.h>

#include <filesystem>

#include "BMPBuilder.h"
#include "TestFiles.h"
#include "platform/Exceptions.h"
#include "raster/bmp/BMPFormat.h"
#include "raster/image/ExtBitmap.h"

namespace bowmend::test {
namespace {

// Only the bytes that hold pixels are compared, so the padding that fills up a row may differ: 5
// pixels of 24 bits compare 15 bytes of a 16-byte row. Palettes are not looked at; callers that
// care compare them separately.
bool SamePixels(const TExtBitmap& a, const TExtBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat())
        return false;
    const std::size_t bytes = a.Width() * BitsPerPixel(a.PixelFormat()) / 8;
    for (int y = 0; y < a.Height(); ++y)
        if (!std::equal(a.ScanLine(y), a.ScanLine(y) + bytes, b.ScanLine(y))) return false;
    return true;
}

TEST(BmpWrite, RoundTripsKeepEveryPixel) {
    TTempDir dir;
    // Widths 1 to 5 meet every amount of row padding: at 24 bits the rows hold 3, 6, 9, 12 and 15
    // bytes, which need 1, 2, 3, 0 and 1 more to reach a multiple of four.
    for (TPixelFormat format : {TPixelFormat::pf8bit, TPixelFormat::pf24bit})
        for (int width = 1; width <= 5; ++width)
            for (int height : {1, 3}) {
                SCOPED_TRACE(testing::Message()
                             << BitsPerPixel(format) << " bits " << width << " x " << height);
                TExtBitmap image;
                image.SetPixelFormat(format);
                image.SetSize(width, height);
                FillPattern(image, width * 10 + height);
                const std::string file = dir.File("round.bmp");
                image.SaveToFile(file);
                // 14 bytes of file header and 40 of info header make 54; an 8-bit file adds 256
                // table entries of 4 bytes, which is 1024.
                EXPECT_EQ(
                    std::filesystem::file_size(file),
                    54 + (format == TPixelFormat::pf8bit ? 1024 : 0) + image.Stride() * height);
                TExtBitmap back;
                back.LoadFromFile(file);
                EXPECT_TRUE(SamePixels(image, back));
                EXPECT_EQ(back.Palette(), image.Palette());
            }
}

TEST(BmpWrite, TwentyFourBitsNeverCarryATable) {
    TExtBitmap image;
    image.SetSize(2, 2);
    // The image is 24-bit here, so the palette given to it must be dropped, both from the file and
    // from the image itself, as the last check shows.
    image.SetPalette(TestPalette(16));
    TTempDir dir;
    image.SaveToFile(dir.File("out.bmp"));
    const auto bytes = ReadFileBytes(dir.File("out.bmp"));
    // Stops the test before the two headers are parsed out of a buffer too short to hold them.
    ASSERT_GE(bytes.size(), 54u);
    const auto fileHeader = ParseFileHeader(bytes.data());
    const auto info = ParseInfoHeader(bytes.data() + 14);
    EXPECT_EQ(fileHeader.bfOffBits, 54u);
    // Two pixels take 6 bytes, padded to 8, and two rows make 16.
    EXPECT_EQ(fileHeader.bfSize, 54u + 16);
    EXPECT_EQ(bytes.size(), 54u + 16);
    EXPECT_EQ(info.biBitCount, 24);
    EXPECT_EQ(info.biClrUsed, 0u);
    EXPECT_EQ(info.biSizeImage, 16u);
    EXPECT_EQ(info.biHeight, 2);  // bottom-up
    EXPECT_TRUE(image.Palette().empty());
}

TEST(BmpWrite, BottomRowIsWrittenFirst) {
    TExtBitmap image;
    image.SetSize(1, 2);
    image.SetPixel(0, 0, RGBColor(1, 2, 3));
    image.SetPixel(0, 1, RGBColor(4, 5, 6));
    std::vector<std::uint8_t> bytes;
    // The sink may be called several times for one file, so each piece is appended in the order it
    // arrives.
    image.SaveToSink([&](const void* p, std::size_t n) {
        bytes.insert(bytes.end(), static_cast<const std::uint8_t*>(p),
                     static_cast<const std::uint8_t*>(p) + n);
    });
    ASSERT_EQ(bytes.size(), 54u + 8);
    // The first row after the headers is y = 1, the bottom one, and its pixel is stored blue
    // first: RGB 4, 5, 6 becomes 6, 5, 4.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 54, bytes.begin() + 57),
              (std::vector<std::uint8_t>{6, 5, 4}));
}

TEST(BmpWrite, ReplacesAnExistingFileWholly) {
    TTempDir dir;
    const std::string file = dir.File("result.bmp");
    WriteFileBytes(file, std::vector<std::uint8_t>(100000, 0xAB));
    TExtBitmap image;
    image.SetSize(3, 3);
    image.SaveToFile(file);
    TExtBitmap back;
    back.LoadFromFile(file);
    EXPECT_EQ(back.Width(), 3);
    // A single directory entry means that no temporary file was left beside the result.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(BmpWrite, FailedWriteRaisesAndLeavesNothing) {
    TTempDir dir;
    TExtBitmap image;
    image.SetSize(3, 3);
    // The parent folder does not exist, so no file can be created there.
    EXPECT_THROW(image.SaveToFile(dir.File("missing/result.bmp")), EStreamError);
    EXPECT_THROW(image.SaveToFile(dir.Path()), EStreamError);  // a folder of that name
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path()));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 0);
}

// bfSize is 32 bits. The images are never touched, so their pages cost nothing.
TEST(BmpWrite, FilesOver4GiBAreRefusedBeforeAnythingIsWritten) {
    struct Case {
        int Width, Height;
        TPixelFormat Format;
        bool Fits;
    };
    // 8 bits: 1078 bytes of headers and table, then 65532 bytes a row.
    const Case cases[] = {{65532, 65539, TPixelFormat::pf8bit, true},
                          {65532, 65540, TPixelFormat::pf8bit, false},
                          {65536, 21846, TPixelFormat::pf24bit, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
        TExtBitmap image;
        image.Allocate(c.Width, c.Height, c.Format);
        std::uint64_t total = 0;
        std::vector<std::uint8_t> headers;
        auto sink = [&](const void* data, std::size_t bytes) {
            // Keeps the first piece only, which must therefore hold at least the whole file
            // header; the rest is just counted, so no 4 GiB buffer is needed.
            if (headers.empty())
                headers.assign(static_cast<const std::uint8_t*>(data),
                               static_cast<const std::uint8_t*>(data) + bytes);
            total += bytes;
        };
        if (c.Fits) {
            image.SaveToSink(sink);
            EXPECT_EQ(ParseFileHeader(headers.data()).bfSize, total);
            continue;
        }
        EXPECT_THROW(image.SaveToSink(sink), EWriteError);
        // The size has to be checked before the first call of the sink, since a sink cannot take
        // back what it was given.
        EXPECT_EQ(total, 0u);
        TTempDir dir;
        // Caught by hand rather than with EXPECT_THROW because the message is checked too.
        try {
            image.SaveToFile(dir.File("huge.bmp"));
            ADD_FAILURE() << "written";
        } catch (const EWriteError& e) {
            EXPECT_NE(
                std::string(e.what()).find("more than the 4294967295 a BMP file can describe"),
                std::string::npos)
                << e.what();
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 0);
    }
}

}  // namespace
}  // namespace bowmend::test
