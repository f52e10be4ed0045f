#include "qvrImage.h"

#include <QEnterEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>

namespace bowmend {

namespace {

QList<QRgb> ColourTable(const TPalette& palette) {
    const TPalette& entries = palette.empty() ? GreyRamp() : palette;
    QList<QRgb> table;
    table.reserve(256);
    for (const auto& e : entries) table.append(qRgb(e.Red, e.Green, e.Blue));
    while (table.size() < 256) table.append(qRgb(0, 0, 0));
    return table;
}

}  // namespace

QImage WrapBitmapRows(const TExtBitmap& bitmap, const QRect& r) {
    const QRect part = r.intersected(QRect(0, 0, bitmap.Width(), bitmap.Height()));
    if (part.isEmpty()) return {};
    const int bytesPerPixel = BitsPerPixel(bitmap.PixelFormat()) / 8;
    const uchar* first = bitmap.ScanLine(part.top()) + std::size_t(part.left()) * bytesPerPixel;
    const auto stride = static_cast<qsizetype>(bitmap.Stride());
    switch (bitmap.PixelFormat()) {
        case TPixelFormat::pf8bit: {
            QImage image(first, part.width(), part.height(), stride, QImage::Format_Indexed8);
            image.setColorTable(ColourTable(bitmap.Palette()));
            return image;
        }
        case TPixelFormat::pf24bit:
            return QImage(first, part.width(), part.height(), stride, QImage::Format_BGR888);
        case TPixelFormat::pf32bit:
            // Blue, green, red, unused: the fourth byte is no alpha worth showing.
            return QImage(first, part.width(), part.height(), stride, QImage::Format_RGB32);
    }
    return {};
}

TqvrImage::TqvrImage(QWidget* parent) : QWidget(parent) {
    // The picture covers the whole control, so nothing is erased before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    resize(0, 0);
}

TqvrImage::~TqvrImage() {
    if (FGraphic) FGraphic->OnChange = nullptr;
}

void TqvrImage::SetGraphic(std::unique_ptr<TExtBitmap> graphic) {
    if (FGraphic) FGraphic->OnChange = nullptr;
    FGraphic = std::move(graphic);
    if (FGraphic) FGraphic->OnChange = [this] { PictureChanged(); };
    PictureChanged();
}

void TqvrImage::SetAutoSize(bool autoSize) {
    FAutoSize = autoSize;
    if (FAutoSize) PictureChanged();
}

void TqvrImage::SetIgnoreMouse(bool ignoreMouse) {
    FIgnoreMouse = ignoreMouse;
    setAttribute(Qt::WA_TransparentForMouseEvents, ignoreMouse);
}

QSize TqvrImage::sizeHint() const {
    return FGraphic ? QSize(FGraphic->Width(), FGraphic->Height()) : QSize(0, 0);
}

void TqvrImage::PictureChanged() {
    if (FAutoSize) resize(sizeHint());
    update();
}

void TqvrImage::DoMouseEnter() {
    if (OnMouseEnter) OnMouseEnter(this);
}

void TqvrImage::DoMouseLeave() {
    if (OnMouseLeave) OnMouseLeave(this);
}

void TqvrImage::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    DoMouseEnter();
}

void TqvrImage::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    DoMouseLeave();
}

void TqvrImage::paintEvent(QPaintEvent* event) {
    if (!FGraphic) return;
    QPainter painter(this);
    // Only the exposed rows are wrapped, so a huge 8-bit picture is never converted whole.
    for (const QRect& r : event->region()) {
        const QImage part = WrapBitmapRows(*FGraphic, r);
        if (!part.isNull()) painter.drawImage(r.topLeft(), part);
    }
}

}  // namespace bowmend
