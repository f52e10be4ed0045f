// Carrying pixels between bitmaps and image-library images.

#include <gtest/gtest.h>

#include <memory>

#include "BMPBuilder.h"
#include "platform/Exceptions.h"
#include "platform/IPL.h"
#include "raster/image/ExtBitmap.h"

namespace bowmend::test {
namespace {

struct TIplDeleter {
    // IplFreeAll is passed so that the header and its pixels go together. A unique_ptr skips its
    // deleter when it holds null, so null results need no check here.
    void operator()(TIplImage* image) const { iplDeallocate(image, IplFreeAll); }
};
using TIplPtr = std::unique_ptr<TIplImage, TIplDeleter>;

// A w x h 8-bit image whose pixel (x, y) is 10 * y + x + 1.
void NumberedGrey(TExtBitmap& image, int w, int h) {
    // The values are distinct while the width is at most 10 and nothing passes 255. A 3 x 3 image
    // holds 1 to 3, 11 to 13 and 21 to 23, so a value tells which pixel it came from.
    image.SetPixelFormat(TPixelFormat::pf8bit);
    image.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.ScanLine(y)[x] = static_cast<std::uint8_t>(10 * y + x + 1);
}

// Reads one byte per pixel, so it suits single-channel images. Rows are found through WidthStep,
// because padding may make them longer than the width.
std::uint8_t At(const TIplImage& image, int x, int y) {
    return image.ImageData[image.WidthStep * y + x];
}

TEST(IplBridge, HeadersDescribeTheBitmap) {
    struct Case {
        TPixelFormat format;
        int channels;
        const char* model;
        const char* sequence;
    } cases[] = {{TPixelFormat::pf8bit, 1, "GRAY", "GRAY"},
                 {TPixelFormat::pf24bit, 3, "RGB", "BGR"}};
    for (const Case& c : cases) {
        TExtBitmap bitmap;
        bitmap.SetPixelFormat(c.format);
        TIplPtr image(bitmap.MakeBlankIPL(5, 2));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->Channels, c.channels);
        EXPECT_EQ(image->Depth, IplDepth8U);
        EXPECT_STREQ(image->ColourModel, c.model);
        EXPECT_STREQ(image->ChannelSequence, c.sequence);
        // Five grey pixels need 5 bytes and five colour pixels 15, so the multiple of 8 forces at
        // least 8 and 16 bytes a row.
        EXPECT_EQ(image->WidthStep % 8, 0u);
        EXPECT_GE(image->WidthStep, 5u * c.channels);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(image->ImageData) % 8, 0u);
    }
}

TEST(IplBridge, MakeBlankIplErrors) {
    TExtBitmap bitmap;
    // An empty size gives a null result and no exception, unlike the failures below.
    EXPECT_EQ(bitmap.MakeBlankIPL(0, 5), nullptr);
    EXPECT_EQ(bitmap.MakeBlankIPL(5, 0), nullptr);
    try {
        // Each side fits an int, but 3 x 2000000000 x 2000000000 is 1.2e19 bytes, more than a
        // signed 64-bit number holds. The temporary pointer would free the image if the call did
        // return one.
        TIplPtr(bitmap.MakeBlankIPL(2000000000, 2000000000));
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(),
                     "No memory can be allocated for ipl image in MakeBlankIpl\r"
                     "Request was for 3 channel image, width: 2000000000 x height: 2000000000");
    }
    // The size is now harmless, so the pixel format is the sole cause of the error.
    bitmap.SetPixelFormat(TPixelFormat::pf32bit);
    try {
        TIplPtr(bitmap.MakeBlankIPL(1, 1));
        ADD_FAILURE() << "no error";
    } catch (const EInvalidGraphicOperation& e) {
        EXPECT_STREQ(e.what(), "Error: MakeBlankIPL called without 8 or 24-bit pixels.");
    }
}

TEST(IplBridge, CopyToIplShiftsRowsAndColumns) {
    TExtBitmap bitmap;
    NumberedGrey(bitmap, 3, 3);
    struct Case {
        // Library pixel (x, y) holds bitmap pixel (x - dx, y - dy). In the last case (1, 0) with a
        // shift of (-1, -2) comes from (2, 2), which NumberedGrey set to 10 * 2 + 2 + 1 = 23. Each
        // case picks a library pixel whose source lies inside the bitmap.
        int dx, dy;
        int x, y;            // a library pixel
        std::uint8_t value;  // what it holds
    } cases[] = {{0, 0, 2, 2, 23}, {-1, 0, 0, 0, 2},  {1, 0, 1, 0, 1},
                 {0, 1, 0, 1, 1},  {0, -1, 0, 0, 11}, {-1, -2, 1, 0, 23}};
    for (const Case& c : cases) {
        TIplPtr image(bitmap.CopyToIPL(3, 3, c.dx, c.dy));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(At(*image, c.x, c.y), c.value) << c.dx << ", " << c.dy;
    }
}

TEST(IplBridge, AssignFromIplRoundTrip) {
    for (TPixelFormat format : {TPixelFormat::pf8bit, TPixelFormat::pf24bit}) {
        TExtBitmap source;
        source.SetPixelFormat(format);
        source.SetSize(5, 3);
        // Colours with equal red, green and blue are found in a grey ramp, so the same checks
        // serve both formats.
        source.SetPixel(4, 2, RGBColor(9, 9, 9));
        source.SetPixel(0, 1, RGBColor(50, 50, 50));
        TIplPtr image(source.MakeIPL());
        TExtBitmap back;
        // Starting from the other format shows that AssignFromIPL takes the format from the image
        // and does not keep its own.
        back.SetPixelFormat(format == TPixelFormat::pf8bit ? TPixelFormat::pf24bit
                                                           : TPixelFormat::pf8bit);
        back.AssignFromIPL(image.get());
        EXPECT_EQ(back.PixelFormat(), format);
        EXPECT_EQ(back.Width(), 5);
        EXPECT_EQ(back.Height(), 3);
        EXPECT_EQ(back.Pixel(4, 2), RGBColor(9, 9, 9));
        EXPECT_EQ(back.Pixel(0, 1), RGBColor(50, 50, 50));
        back.AssignFromIPL(nullptr);  // does nothing
        EXPECT_EQ(back.Width(), 5);
    }
}

TEST(IplBridge, SetGreyPaletteReplacesOnlyOtherPalettes) {
    TExtBitmap bitmap;
    bitmap.SetPixelFormat(TPixelFormat::pf8bit);
    int changes = 0;
    bitmap.OnChange = [&] { ++changes; };
    bitmap.SetGreyPalette();
    // A bitmap just made 8-bit already has the grey ramp, so there is nothing to replace and no
    // change to announce.
    EXPECT_EQ(changes, 0);
    bitmap.SetPalette(TestPalette(224));
    // Setting the test palette may itself count as a change, so the count starts afresh before the
    // call under test.
    changes = 0;
    bitmap.SetGreyPalette();
    EXPECT_EQ(bitmap.Palette(), GreyRamp());
    EXPECT_EQ(changes, 1);
    TExtBitmap colour;
    colour.SetPalette(TestPalette(4));
    colour.SetGreyPalette();  // not 8-bit: untouched
    EXPECT_EQ(colour.Palette(), TestPalette(4));
}

}  // namespace
}  // namespace bowmend::test
