// The image view: the bitmap's own pixels on screen, sizing to the picture, and a view
// the pointer can pass through.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QRegion>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "controls/qvrImage.h"
#include "raster/image/ExtBitmap.h"

namespace bowmend::test {
namespace {

// The format is chosen before the size gives the bitmap its rows. Tests count on pixels they do
// not write being white.
std::unique_ptr<TExtBitmap> Picture(TPixelFormat format, int width, int height) {
    auto bitmap = std::make_unique<TExtBitmap>();
    bitmap->SetPixelFormat(format);
    bitmap->SetSize(width, height);
    return bitmap;
}

TEST(QvrImage, ShowsEachWorkingFormatFromTheBitmapsOwnPixels) {
    const struct {
        TPixelFormat Format;
        int BytesPerPixel;
    } cases[] = {{TPixelFormat::pf8bit, 1}, {TPixelFormat::pf24bit, 3}, {TPixelFormat::pf32bit, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.BytesPerPixel);
        TqvrImage view;
        view.SetAutoSize(true);
        view.SetGraphic(Picture(c.Format, 7, 5));  // an odd width: rows are padded
        // SetGraphic took over the bitmap, so from here it is reached through the view.
        TExtBitmap& bitmap = *view.Graphic();
        if (c.Format == TPixelFormat::pf8bit) {
            TPalette palette = GreyRamp();
            // The entry is not a grey, so a view that took the index 200 for a brightness would
            // show another colour.
            palette[200] = {10, 20, 30, 0};
            bitmap.SetPalette(palette);
            bitmap.ScanLine(3)[5] = 200;
        } else {
            bitmap.SetPixel(5, 3, RGBColor(10, 20, 30));
        }
        // The row was written straight through its pointer, so the change is announced by hand
        // before the view is painted.
        bitmap.Modified();

        const QImage wrapped = WrapBitmapRows(bitmap, QRect(4, 2, 3, 3));
        // Equal addresses prove that the rows are wrapped and not copied: for 24 bits the image
        // starts 4 * 3 = 12 bytes into row 2. constBits is needed, since bits could detach the
        // image and return a copy. The wrapped image does not own the memory, so the bitmap must
        // outlive it.
        EXPECT_EQ(wrapped.constBits(), bitmap.ScanLine(2) + 4 * c.BytesPerPixel);
        EXPECT_EQ(wrapped.size(), QSize(3, 3));
        const QImage shown = view.grab().toImage();
        ASSERT_EQ(shown.size(), QSize(7, 5));
        EXPECT_EQ(QColor(shown.pixel(5, 3)), QColor(10, 20, 30));
        EXPECT_EQ(QColor(shown.pixel(0, 0)), QColor(255, 255, 255));
    }
}

TEST(QvrImage, FollowsThePictureSizeWhenTheBitmapChanges) {
    TqvrImage view;
    view.SetAutoSize(true);
    view.SetGraphic(std::make_unique<TExtBitmap>());
    EXPECT_EQ(view.size(), QSize(0, 0));
    // The view follows a change of size without a call to Modified from here.
    view.Graphic()->SetSize(40, 25);
    EXPECT_EQ(view.size(), QSize(40, 25));
    view.Graphic()->SetHeight(10);
    EXPECT_EQ(view.size(), QSize(40, 10));
    // The columns run from 0 to 39, so a part starting at 40 holds no pixel and gives a null
    // image.
    EXPECT_TRUE(WrapBitmapRows(*view.Graphic(), QRect(40, 0, 5, 5)).isNull());
}

TEST(QvrImage, IgnoringThePointerLetsItReachTheBoxBeneath) {
    QWidget box;
    box.resize(100, 100);
    auto* view = new TqvrImage(&box);
    view->SetAutoSize(true);
    view->SetGraphic(Picture(TPixelFormat::pf24bit, 50, 50));
    EXPECT_EQ(box.childAt(10, 10), view);
    view->SetIgnoreMouse(true);
    // childAt passes over a widget that is transparent to the mouse. Null means that no child is
    // in the way and the box itself gets the pointer.
    EXPECT_EQ(box.childAt(10, 10), nullptr);
}

TEST(QvrImage, EnterAndLeaveCallOnlyTheHandlersThatAreSet) {
    TqvrImage view;
    int entered = 0;
    view.OnMouseEnter = [&](TqvrImage* sender) {
        EXPECT_EQ(sender, &view);
        ++entered;
    };
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&view, &enter);
    // No handler was set for leaving, and the event has to pass without one.
    QCoreApplication::sendEvent(&view, &leave);
    EXPECT_EQ(entered, 1);
}

// A bitmap of the format whose every pixel differs from its neighbours.
std::unique_ptr<TExtBitmap> Patterned(TPixelFormat format, int width, int height,
                                      const TPalette& palette = {}) {
    auto bitmap = Picture(format, width, height);
    // An empty palette leaves the bitmap with the one its format came with.
    if (!palette.empty()) bitmap->SetPalette(palette);
    // Steps of 37 along a row and 101 between rows, wrapped at 256: byte 7 of row 0 is 259 - 256 =
    // 3, and byte 0 of row 1 is 101. The whole stride is filled, so padding and the fourth byte of
    // a 32-bit pixel also hold values that would show if they were taken for colour.
    for (int y = 0; y < height; ++y)
        for (std::size_t i = 0; i < bitmap->Stride(); ++i)
            bitmap->ScanLine(y)[i] =
                static_cast<std::uint8_t>((i * 37 + std::size_t(y) * 101) % 256);
    return bitmap;
}

TPalette Inverted() {
    TPalette palette(256);
    // The channels run differently, so a swapped channel or an index taken for a grey shows up:
    // entry 0 is (255, 0, 0) and entry 200 is (55, 100, 200).
    for (int i = 0; i < 256; ++i)
        palette[i] = {std::uint8_t(255 - i), std::uint8_t(i / 2), std::uint8_t(i), 0};
    return palette;
}

// The colour of a bitmap pixel as the screen shows it.
QColor Shown(const TExtBitmap& bitmap, int x, int y) {
    const TColor c = bitmap.Pixel(x, y);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The mean of the pixels of the n x n block at (x, y) that lie in the picture.
QColor BlockMean(const TExtBitmap& bitmap, int x, int y, int n) {
    // The corner (x, y) must lie inside the picture, or count stays 0 and the division fails.
    // Blocks are cut at the right and bottom edges: with width 37 and n 4, the one at x 36 has a
    // single column. The divisions drop the fraction, so a channel can be almost 1 below the true
    // mean.
    int r = 0, g = 0, b = 0, count = 0;
    for (int v = y; v < std::min(y + n, bitmap.Height()); ++v)
        for (int u = x; u < std::min(x + n, bitmap.Width()); ++u, ++count) {
            // Colours are averaged, not palette indices, since a mean of indices need not be a
            // mean of colours.
            const QColor c = Shown(bitmap, u, v);
            r += c.red(), g += c.green(), b += c.blue();
        }
    return QColor(r / count, g / count, b / count);
}

// Each channel has to be within the tolerance by itself; differences are not added up.
bool Near(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

QImage Render(TqvrImage& view, const QRegion& region) {
    QImage image(view.size(), QImage::Format_RGB32);
    // A colour to show up any part that the view leaves unpainted.
    image.fill(Qt::magenta);
    // The offset is the rectangle's own corner, because render places the top left of the part it
    // paints there. Without it every part would land at the image's origin.
    for (const QRect& r : region) view.render(&image, r.topLeft(), QRegion(r));
    return image;
}

struct TFormatCase {
    const char* Name;
    TPixelFormat Format;
    // Empty for the formats whose pixels hold their colour themselves.
    TPalette Palette;
};

std::vector<TFormatCase> FormatCases() {
    // The 8-bit format comes twice, because a grey ramp and a colour palette are reduced
    // differently.
    return {{"grey", TPixelFormat::pf8bit, GreyRamp()},
            {"palette", TPixelFormat::pf8bit, Inverted()},
            {"24-bit", TPixelFormat::pf24bit, {}},
            {"32-bit", TPixelFormat::pf32bit, {}}};
}

TEST(QvrImage, AboveFullSizeEachPixelIsASharpBlock) {
    for (const auto& c : FormatCases()) {
        SCOPED_TRACE(c.Name);
        TqvrImage view;
        view.SetAutoSize(true);
        view.SetGraphic(Patterned(c.Format, 7, 5, c.Palette));
        view.SetZoom(3);
        ASSERT_EQ(view.size(), QSize(21, 15));
        const QImage shown = view.grab().toImage();
        // The whole-number division gives the block: screen columns 3, 4 and 5 all show image
        // column 1, with no blending at the edges.
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 21; ++x)
                ASSERT_EQ(QColor(shown.pixel(x, y)), Shown(*view.Graphic(), x / 3, y / 3))
                    << x << "," << y;
        // Enlarging draws from the bitmap itself, so no reduced copy is made.
        EXPECT_EQ(view.Pyramid().Bytes(), 0u);
    }
}

// At 50 % and 25 % a screen pixel is the mean of the 2 x 2 or 4 x 4 image pixels it
// stands for, odd edges included, taken from reduced copies made once.
TEST(QvrImage, BelowHalfSizeEachScreenPixelIsTheMeanOfItsBlock) {
    for (const auto& c : FormatCases()) {
        for (const int n : {2, 4}) {
            SCOPED_TRACE(std::string(c.Name) + " at 1/" + std::to_string(n));
            TqvrImage view;
            view.SetAutoSize(true);
            view.SetGraphic(Patterned(c.Format, 37, 23, c.Palette));
            view.SetZoom(1.0 / n);
            ASSERT_EQ(view.size(), QSize(ZoomedExtent(37, 1.0 / n), ZoomedExtent(23, 1.0 / n)));
            const QImage shown = view.grab().toImage();
            // The tolerance is 2 levels at one half and 3 at one quarter, which leaves room for
            // the rounding in the view and in BlockMean.
            for (int y = 0; y < view.height(); ++y)
                for (int x = 0; x < view.width(); ++x)
                    ASSERT_TRUE(Near(shown.pixel(x, y), BlockMean(*view.Graphic(), x * n, y * n, n),
                                     n / 2 + 1))
                        << x << "," << y;
            // Only the copy drawn from is kept, its rows padded to 4 bytes.
            const std::size_t bytesPerPixel = c.Palette == GreyRamp() ? 1 : 3;
            // Rounded up, so that the cut blocks at the edges count: at one quarter, 37 x 23
            // becomes 10 x 6. In colour that is at least 30 * 6 = 180 bytes and at most 33 * 6 =
            // 198.
            const std::size_t width = (37 + n - 1) / n, height = (23 + n - 1) / n;
            EXPECT_GE(view.Pyramid().Bytes(), width * bytesPerPixel * height);
            EXPECT_LE(view.Pyramid().Bytes(), (width * bytesPerPixel + 3) * height);
            view.Graphic()->Modified();
            // A copy made from the old pixels would be stale, so a change to the bitmap drops it.
            EXPECT_EQ(view.Pyramid().Bytes(), 0u);
        }
    }
}

// The toolkit paints what is exposed, often in strips; smooth scaling must not show
// where one strip ends and the next begins.
TEST(QvrImage, PartsPaintedApartMatchThePicturePaintedWhole) {
    for (const double zoom : {0.3, 0.7, 1.0, 2.5}) {
        SCOPED_TRACE(zoom);
        TqvrImage view;
        view.SetAutoSize(true);
        view.SetGraphic(Patterned(TPixelFormat::pf24bit, 301, 203));
        view.SetZoom(zoom);
        const QRect all = view.rect();
        QRegion strips;
        for (int y = 0; y < all.height(); y += 17)
            for (int x = 0; x < all.width(); x += 29) strips += QRect(x, y, 29, 17) & all;
        EXPECT_EQ(Render(view, strips), Render(view, QRegion(all)));
    }
}

TEST(QvrImage, AStandInShowsItsPictureAtTheViewsOwnZoomAndPlace) {
    // Declared before the result that will point to it, so it is destroyed after it.
    TqvrImage source;
    source.SetAutoSize(true);
    source.SetGraphic(Patterned(TPixelFormat::pf24bit, 20, 10));
    TqvrImage result;
    result.SetAutoSize(true);
    result.SetGraphic(Picture(TPixelFormat::pf24bit, 30, 10));  // white, and wider
    result.SetZoom(2);
    result.SetStandIn(&source);
    EXPECT_EQ(result.size(), QSize(60, 20));
    QImage shown = result.grab().toImage();
    // Point (7, 5) at the result's zoom of 2 is pixel 3, 2. The source view itself is still at
    // zoom 1, which plays no part.
    EXPECT_EQ(QColor(shown.pixel(7, 5)), Shown(*source.Graphic(), 3, 2));
    EXPECT_EQ(QColor(shown.pixel(50, 5)), result.palette().window().color());
    source.Graphic()->SetPixel(3, 2, RGBColor(1, 2, 3));
    shown = result.grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(7, 5)), QColor(1, 2, 3));
    result.SetStandIn(nullptr);
    EXPECT_EQ(QColor(result.grab().toImage().pixel(7, 5)), QColor(255, 255, 255));
}

TEST(QvrImage, ThePointerIsReportedAsTheImagePixelUnderIt) {
    TqvrImage view;
    view.SetAutoSize(true);
    view.SetGraphic(Picture(TPixelFormat::pf24bit, 40, 40));
    view.SetZoom(2.5);
    std::vector<std::optional<QPoint>> reported;
    view.OnPointerMove = [&](TqvrImage*, std::optional<QPoint> pixel) {
        reported.push_back(pixel);
    };
    // At zoom 2.5, 7.5 / 2.5 is exactly 3, so a point on the edge belongs to the pixel that starts
    // there, and 12 / 2.5 = 4.8 falls in row 4.
    QMouseEvent move(QEvent::MouseMove, QPointF(7.5, 12), QPointF(7.5, 12), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &move);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&view, &leave);
    // Leaving is reported as no pixel, so a listener can tell it from pixel 0, 0.
    EXPECT_EQ(reported, (std::vector<std::optional<QPoint>>{QPoint(3, 4), std::nullopt}));
}

}  // namespace
}  // namespace bowmend::test
