// TExtBitmap as the rest of the program uses it: sizes, formats, drawing, notification.

#include <gtest/gtest.h>

#include "BMPBuilder.h"
#include "platform/Exceptions.h"
#include "raster/image/ExtBitmap.h"
#include "raster/image/GraphicClasses.h"

namespace bowmend::test {
namespace {

TEST(ExtBitmap, ResizingKeepsTopLeftAndFillsWithTheBrush) {
    TExtBitmap image;
    EXPECT_TRUE(image.Empty());
    image.SetSize(2, 2);
    EXPECT_EQ(image.Pixel(1, 1), clWhite);  // brush is white until set
    image.SetPixel(0, 0, RGBColor(1, 2, 3));
    image.SetPixel(1, 1, RGBColor(4, 5, 6));
    // Setting the brush repaints nothing: pixels already there keep their colour, and only the
    // area added by the next two calls turns black.
    image.SetBrushColor(clBlack);
    image.SetWidth(3);
    image.SetHeight(4);
    EXPECT_EQ(image.Pixel(0, 0), RGBColor(1, 2, 3));
    EXPECT_EQ(image.Pixel(1, 1), RGBColor(4, 5, 6));
    // Column 2 came with the new width and row 3 with the new height, so both ways of growing are
    // checked.
    EXPECT_EQ(image.Pixel(2, 0), clBlack);
    EXPECT_EQ(image.Pixel(0, 3), clBlack);
    image.SetWidth(1);
    EXPECT_EQ(image.Pixel(0, 0), RGBColor(1, 2, 3));
    // The width is still 1 here: one zero dimension is enough to make the image empty.
    image.SetHeight(0);
    EXPECT_TRUE(image.Empty());
}

TEST(ExtBitmap, RowsArePaddedAndRangeChecked) {
    // Strides are rounded up to a multiple of four bytes. Five 24-bit pixels take 15 bytes and get
    // 16, five 8-bit pixels get 8, and three 32-bit pixels fill their 12 exactly.
    struct Case {
        TPixelFormat format;
        int width;
        std::size_t stride;
    } cases[] = {{TPixelFormat::pf8bit, 1, 4},
                 {TPixelFormat::pf8bit, 5, 8},
                 {TPixelFormat::pf24bit, 1, 4},
                 {TPixelFormat::pf24bit, 5, 16},
                 {TPixelFormat::pf32bit, 3, 12}};
    for (const Case& c : cases) {
        TExtBitmap image;
        image.SetPixelFormat(c.format);
        image.SetSize(c.width, 2);
        EXPECT_EQ(image.Stride(), c.stride);
        // Rows lie top down in memory, one stride apart, so the difference is positive.
        EXPECT_EQ(image.ScanLine(1) - image.ScanLine(0), static_cast<std::ptrdiff_t>(c.stride));
        // The height is 2, so these are the nearest invalid rows on either side.
        EXPECT_THROW(image.ScanLine(2), EInvalidGraphic);
        EXPECT_THROW(image.ScanLine(-1), EInvalidGraphic);
    }
}

TEST(ExtBitmap, FormatChangesConvertByColour) {
    TExtBitmap image;
    image.SetSize(3, 1);
    // The sums are 61 and 62, a third of which must round to 20 and 21. Cutting off the fraction
    // would give 20 for both and fail on the second pixel.
    image.SetPixel(0, 0, RGBColor(10, 20, 31));  // mean 20.33
    image.SetPixel(1, 0, RGBColor(10, 20, 32));  // mean 20.67
    image.SetPixel(2, 0, RGBColor(200, 200, 200));
    image.SetPixelFormat(TPixelFormat::pf8bit);
    EXPECT_EQ(image.Palette(), GreyRamp());
    EXPECT_EQ(image.ScanLine(0)[0], 20);
    EXPECT_EQ(image.ScanLine(0)[1], 21);
    EXPECT_EQ(image.ScanLine(0)[2], 200);
    image.SetPixelFormat(TPixelFormat::pf24bit);
    EXPECT_EQ(image.Pixel(2, 0), RGBColor(200, 200, 200));
    // The palette belongs to the 8-bit format and goes when the image leaves it.
    EXPECT_TRUE(image.Palette().empty());
    image.SetPixelFormat(TPixelFormat::pf32bit);
    // This pixel began as (10, 20, 32). Its colour was lost in the 8-bit step, and going back to
    // more bits only repeats the grey.
    EXPECT_EQ(image.Pixel(1, 0), RGBColor(21, 21, 21));
}

TEST(ExtBitmap, GreyImageDrawnOntoAGreyRampKeepsEveryByte) {
    TExtBitmap grey;
    grey.SetPixelFormat(TPixelFormat::pf8bit);
    grey.SetSize(256, 1);
    for (int k = 0; k < 256; ++k) grey.ScanLine(0)[k] = static_cast<std::uint8_t>(k);
    TExtBitmap target;  // 24-bit, switched to 8 bits: gets the grey ramp
    target.SetSize(256, 1);
    target.SetPixelFormat(TPixelFormat::pf8bit);
    target.Draw(0, 0, grey);
    for (int k = 0; k < 256; ++k) ASSERT_EQ(target.ScanLine(0)[k], k);

    // With a palette of its own the source is still matched by colour.
    grey.SetPalette(TestPalette(256));
    target.Draw(0, 0, grey);
    // The target keeps its grey ramp, so index 100 of the source becomes the grey of its palette
    // colour. Adding 1 before dividing by 3 rounds to the nearest: a sum of 62 gives 21, a sum of
    // 61 gives 20.
    const TPaletteEntry e = TestPalette(256)[100];
    EXPECT_EQ(target.ScanLine(0)[100], (e.Red + e.Green + e.Blue + 1) / 3);
}

TEST(ExtBitmap, DrawClipsAndConvertsToTheNearestPaletteEntry) {
    TExtBitmap target;
    target.SetPixelFormat(TPixelFormat::pf8bit);
    // Index 0 is black, 1 red and 2 blue; the expectations below are these indexes. The black
    // brush makes SetSize fill the target with index 0.
    target.SetPalette({{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 0, 255, 0}});
    target.SetBrushColor(clBlack);
    target.SetSize(3, 3);
    TExtBitmap source;
    source.SetSize(2, 2);
    source.SetBrushColor(RGBColor(200, 30, 40));  // nearest: red
    source.FillRect({0, 0, 2, 2});
    source.SetPixel(1, 1, RGBColor(10, 10, 180));  // nearest: blue
    // Only source pixel (0, 0), the reddish one, falls inside the 3 x 3 target, at (2, 2).
    target.Draw(2, 2, source);
    // Here only source pixel (1, 1), the bluish one, falls inside, at (0, 0).
    target.Draw(-1, -1, source);
    EXPECT_EQ(target.ScanLine(2)[2], 1);
    EXPECT_EQ(target.ScanLine(0)[0], 2);
    // The centre and the neighbour of the corner must be untouched; a wrong clip or offset would
    // colour one of them.
    EXPECT_EQ(target.ScanLine(1)[1], 0);
    EXPECT_EQ(target.ScanLine(0)[1], 0);
}

TEST(ExtBitmap, AssignCopiesAndChangesAreAnnounced) {
    TExtBitmap source;
    source.SetPixelFormat(TPixelFormat::pf8bit);
    source.SetSize(2, 1);
    source.ScanLine(0)[1] = 77;
    TExtBitmap copy;
    int changes = 0;
    copy.OnChange = [&] { ++changes; };
    // Assign counts as one change, though it brings format, size, palette and pixels. It also
    // leaves the handler of the copy in place, or the calls further down would not be counted.
    copy.Assign(source);
    EXPECT_EQ(changes, 1);
    // Changing the source afterwards shows that the copy has pixels of its own.
    source.ScanLine(0)[1] = 0;
    EXPECT_EQ(copy.PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(copy.ScanLine(0)[1], 77);
    EXPECT_EQ(copy.Palette(), GreyRamp());
    copy.FillRect({0, 0, 1, 1});
    copy.Modified();
    // One from Assign, and one each from FillRect and Modified. Reading through ScanLine and
    // Palette in between adds none.
    EXPECT_EQ(changes, 3);
}

TEST(ExtBitmap, PixelsOutsideTheImage) {
    TExtBitmap image;
    image.SetSize(1, 1);
    // Reading outside gives a marker colour, unlike ScanLine, which throws for a row outside.
    EXPECT_EQ(image.Pixel(1, 0), clInvalid);
    image.SetPixel(-1, 0, clBlack);  // ignored
    EXPECT_EQ(image.Pixel(0, 0), clWhite);
    EXPECT_THROW(image.SetSize(-1, 1), EInvalidGraphic);
}

TEST(GraphicClasses, BmpFilesAreServedByTExtBitmap) {
    // The extension is matched without regard to case, and the folder plays no part.
    for (const char* name : {"scene.bmp", "/data/Scene.BMP"}) {
        const TGraphicClass* found = GraphicClassForFile(name);
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(found->Extension, "bmp");
        EXPECT_EQ(found->Description, "Windows bitmap");
        EXPECT_NE(found->Create(), nullptr);
    }
    // Only the last extension of the file name itself counts: neither one further left nor one in
    // a folder name will do.
    EXPECT_EQ(GraphicClassForFile("scene.bmp.txt"), nullptr);
    EXPECT_EQ(GraphicClassForFile("folder.bmp/scene"), nullptr);
}

}  // namespace
}  // namespace bowmend::test
