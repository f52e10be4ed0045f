// Repair of dark rows left at the bottom of a result.

#include <gtest/gtest.h>

#include "engine/pictures/DarkLines.h"

namespace bowmend {
namespace {

// An image whose row y is grey level 100 + y % 50, with the given bottom rows black.
void Striped(TExtBitmap& image, int width, int height, int blackRows) {
    // Relies on a new TExtBitmap being 24-bit, so 3 * width bytes cover a row up to its padding.
    image.SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        // With blackRows 0 the condition is never met, since y stays below height. With 3 of 100
        // rows black, rows 97 to 99 are 0 and row 96 has level 100 + 46 = 146.
        const int level = y >= height - blackRows ? 0 : 100 + y % 50;
        std::fill_n(image.ScanLine(y), 3 * width, static_cast<std::uint8_t>(level));
    }
}

int Level(const TExtBitmap& image, int row) { return image.ScanLine(row)[0]; }

TEST(FillDarkBottomLines, CopiesTheLowestOrdinaryRow) {
    struct Case {
        int blackRows;
        // With 14 black rows, 86 to 99, row 85 still has level 135 and is copied down. From 15 on,
        // row 85 is black itself, so the rows below it are expected to stay black.
        int copiedFrom;  // -1: nothing changes
    } cases[] = {{0, -1}, {3, 96}, {14, 85}, {15, 85}, {30, 85}};
    for (const Case& c : cases) {
        TExtBitmap image;
        Striped(image, 100, 100, c.blackRows);
        TExtBitmap before;
        before.Assign(image);
        FillDarkBottomLines(image);
        // For -1 this is 100, past the last row, so the loop never asks for the level of row -1.
        const int firstFilled = c.copiedFrom < 0 ? 100 : c.copiedFrom + 1;
        for (int y = 0; y < 100; ++y) {
            const int expected = y >= firstFilled ? Level(before, c.copiedFrom) : Level(before, y);
            ASSERT_EQ(Level(image, y), expected) << c.blackRows << " black rows, row " << y;
        }
    }
}

TEST(FillDarkBottomLines, ThresholdAndImagesLeftAlone) {
    TExtBitmap image;
    Striped(image, 100, 100, 1);
    std::fill_n(image.ScanLine(99), 300, std::uint8_t{12});  // sum exactly 36 x W: not dark
    FillDarkBottomLines(image);
    EXPECT_EQ(Level(image, 99), 12);
    // The sum is now 3599 against 36 x 100 = 3600.
    image.ScanLine(99)[0] = 11;  // one below: dark
    FillDarkBottomLines(image);
    // Row 98 has level 148, so byte 0 can't still be the 11 written above.
    EXPECT_EQ(Level(image, 99), Level(image, 98));

    struct Case {
        int width, height;
        TPixelFormat format;
    } untouched[] = {{99, 100, TPixelFormat::pf24bit},
                     {100, 99, TPixelFormat::pf24bit},
                     {100, 100, TPixelFormat::pf8bit}};
    // Each case misses 100 x 100 at 24 bits by one property only; the bottom row must stay black.
    for (const Case& c : untouched) {
        TExtBitmap small;
        Striped(small, c.width, c.height, 5);
        small.SetPixelFormat(c.format);
        FillDarkBottomLines(small);
        EXPECT_EQ(small.Pixel(0, c.height - 1), clBlack) << c.width << " x " << c.height;
    }
}

}  // namespace
}  // namespace bowmend
