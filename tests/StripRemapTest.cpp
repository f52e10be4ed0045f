// The strip remapper: which path serves which strip, and both paths agreeing.

#include <gtest/gtest.h>

#include "BMPBuilder.h"
#include "engine/core/BowTieModel.h"
#include "engine/pictures/StripRemap.h"
#include "platform/Exceptions.h"

namespace bowmend {
namespace {

using test::RandomImage;

// A 24-bit dest of the table's size in a colour no remap produces from grey sources.
void MarkedDest(TExtBitmap& dest, int width, int height) {
    // The colour is set before the size so that the new pixels take it; the tests then read an
    // unchanged pixel as one the remap did not write.
    dest.SetBrushColor(RGBColor(1, 2, 3));
    dest.SetSize(width, height);
}

TEST(RemapStrip, PathChosenByWidthAndFormat) {
    // At the swath centre the last band row reads row s - 1 exactly; the pixel-by-pixel
    // path has no row below it and keeps the dest pixel, the library writes it.
    struct Case {
        // For 24-bit strips the switch lies between 10900 and 10901 columns. An 8-bit strip of
        // 10901 stays with the library, and useCanvas forces the pixel path even at 9 columns.
        TPixelFormat format;
        int width;
        bool useCanvas;
        bool pixelByPixel;
    } cases[] = {{TPixelFormat::pf24bit, 10900, false, false},
                 {TPixelFormat::pf24bit, 10901, false, true},
                 {TPixelFormat::pf8bit, 10901, false, false},
                 {TPixelFormat::pf24bit, 9, true, true}};
    const int s = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " wide, canvas " << c.useCanvas);
        TRemapArray table(c.width, s);
        FillBowTieTable(table);
        TExtBitmap source, dest;
        RandomImage(source, c.format, c.width, s, 7);
        MarkedDest(dest, c.width, s);
        RemapStrip(table, source, dest, 1, c.useCanvas);
        const int centre = c.width / 2;
        // With s = 5 this looks at row 4 of the middle column, 5450 for a width of 10901. A
        // surviving mark there gives away the pixel path.
        const bool kept = dest.Pixel(centre, s - 1) == RGBColor(1, 2, 3);
        EXPECT_EQ(kept, c.pixelByPixel);
        if (!c.pixelByPixel) {
            EXPECT_EQ(dest.Pixel(centre, s - 1), source.Pixel(centre, s - 1));
        }
    }
}

TEST(RemapStrip, DestTakesTheSourceFormat) {
    TRemapArray table(6, 5);
    FillBowTieTable(table);
    TExtBitmap grey, colour, dest;
    RandomImage(grey, TPixelFormat::pf8bit, 6, 5, 1);
    MarkedDest(dest, 6, 5);
    // The dest goes in as 24-bit and must come out as 8-bit with a grey palette; the colour strip
    // below then has to turn the same dest back and drop that palette.
    RemapStrip(table, grey, dest, 1, false);
    EXPECT_EQ(dest.PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(dest.Palette(), GreyRamp());
    RandomImage(colour, TPixelFormat::pf24bit, 6, 5, 2);
    RemapStrip(table, colour, dest, 1, false);
    EXPECT_EQ(dest.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_TRUE(dest.Palette().empty());
    TExtBitmap shown;
    RandomImage(shown, TPixelFormat::pf32bit, 6, 5, 3);
    // A 32-bit source is refused with an exception, not converted.
    EXPECT_THROW(RemapStrip(table, shown, dest, 1, false), EInvalidGraphicOperation);
}

TEST(RemapStrip, LibraryAndPixelPathsAgreeWhereBothWrite) {
    for (int s : {5, 10, 20, 40})
        for (int width : {2, 3, 101, 1354}) {
            SCOPED_TRACE(testing::Message() << "s " << s << ", width " << width);
            TRemapArray table(width, s);
            FillBowTieTable(table);
            TExtBitmap source, library, pixels;
            // The seed differs for each pair, for example 5101 for s 5 and width 101, so a failure
            // can be repeated with the same pixels.
            RandomImage(source, TPixelFormat::pf24bit, width, s, s * 1000 + width);
            MarkedDest(library, width, s);
            MarkedDest(pixels, width, s);
            RemapStrip(table, source, library, 1, false);
            RemapStrip(table, source, pixels, 1, true);
            for (int r = 0; r < s; ++r)
                for (int c = 0; c < width; ++c) {
                    // The exact float comparison is sound because s - 1 is a small whole number.
                    // Such entries have no row below to blend with, so the pixel path leaves the
                    // mark where the library writes.
                    if (table.Y(c, r) == static_cast<float>(s - 1)) continue;  // skipped there
                    ASSERT_EQ(library.Pixel(c, r), pixels.Pixel(c, r)) << c << ", " << r;
                }
        }
}

TEST(RemapStrip, PixelPathLeavesSentinelAndOutsideEntriesAlone) {
    // Entry (0, 0) is left unset and stands for the sentinel case. The arguments are dest column
    // and row, then source column and row: dest (1, 0) reads column 1 a quarter of the way from
    // row 0 to row 1.
    TRemapArray table(4, 2);
    SetRemapEntry(table, 1, 0, 1, 0.25f);
    SetRemapEntry(table, 2, 0, 9, 0.25f);  // column outside the source
    SetRemapEntry(table, 3, 1, 3, 0.5f);
    TExtBitmap source, dest;
    RandomImage(source, TPixelFormat::pf24bit, 4, 2, 5);
    MarkedDest(dest, 4, 2);
    RemapStrip(table, source, dest, 1, true);
    EXPECT_EQ(dest.Pixel(0, 0), RGBColor(1, 2, 3));
    EXPECT_EQ(dest.Pixel(2, 0), RGBColor(1, 2, 3));
    EXPECT_NE(dest.Pixel(1, 0), RGBColor(1, 2, 3));
    // Nearest: row 0.5 rounds to even, row 0.
    RemapStrip(table, source, dest, 0, true);
    EXPECT_EQ(dest.Pixel(3, 1), source.Pixel(3, 0));
}

}  // namespace
}  // namespace bowmend
