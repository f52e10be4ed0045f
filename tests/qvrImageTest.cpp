// The image view: the bitmap's own pixels on screen, sizing to the picture, and a view
// the pointer can pass through.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEnterEvent>
#include <QImage>
#include <QWidget>

#include "ExtBitmap.h"
#include "qvrImage.h"

namespace bowmend::test {
namespace {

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
        TExtBitmap& bitmap = *view.Graphic();
        if (c.Format == TPixelFormat::pf8bit) {
            TPalette palette = GreyRamp();
            palette[200] = {10, 20, 30, 0};
            bitmap.SetPalette(palette);
            bitmap.ScanLine(3)[5] = 200;
        } else {
            bitmap.SetPixel(5, 3, RGBColor(10, 20, 30));
        }
        bitmap.Modified();

        const QImage wrapped = WrapBitmapRows(bitmap, QRect(4, 2, 3, 3));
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
    view.Graphic()->SetSize(40, 25);
    EXPECT_EQ(view.size(), QSize(40, 25));
    view.Graphic()->SetHeight(10);
    EXPECT_EQ(view.size(), QSize(40, 10));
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
    QCoreApplication::sendEvent(&view, &leave);
    EXPECT_EQ(entered, 1);
}

}  // namespace
}  // namespace bowmend::test
