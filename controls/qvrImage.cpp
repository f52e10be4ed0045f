#include "qvrImage.h"

#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>

namespace bowmend {

namespace {

// Padding with black to 256 entries gives every possible index byte a colour, however short the
// palette is.
QList<QRgb> ColourTable(const TPalette& palette) {
    const TPalette& entries = palette.empty() ? GreyRamp() : palette;
    QList<QRgb> table;
    table.reserve(256);
    for (const auto& e : entries) table.append(qRgb(e.Red, e.Green, e.Blue));
    while (table.size() < 256) table.append(qRgb(0, 0, 0));
    return table;
}

// The part r of image as an image that points into its pixels.
QImage WrapImageRows(const QImage& image, const QRect& r) {
    const int bytesPerPixel = image.depth() / 8;
    // The stride stays that of the whole image, so each row of the part starts in the right place.
    // The result owns no pixels: image must outlive it, and r must lie inside image.
    return QImage(image.constScanLine(r.top()) + std::size_t(r.left()) * bytesPerPixel, r.width(),
                  r.height(), image.bytesPerLine(), image.format());
}

// The pixels, at scale screen pixels each, that the screen rectangle r shows, with
// margin more all round.
QRect SourcePixels(const QRect& r, double scale, int margin) {
    // Rounds outwards, so partly shown pixels count. Screen columns 10 to 14 at scale 0.75 with
    // margin 1: floor(13.33) - 1 = 12 and ceil(20) + 1 = 21, so pixels 12 to 20.
    const auto first = [&](int v) { return static_cast<int>(std::floor(v / scale)) - margin; };
    const auto end = [&](int v) { return static_cast<int>(std::ceil(v / scale)) + margin; };
    return QRect(QPoint(first(r.left()), first(r.top())),
                 QPoint(end(r.right() + 1) - 1, end(r.bottom() + 1) - 1));
}

}  // namespace

int ZoomedExtent(int extent, double zoom) {
    if (extent <= 0) return 0;
    const double zoomed = std::round(extent * zoom);
    // Clamped while still a double, so a huge product cannot overflow the int. A picture that is
    // not empty keeps at least one pixel: 3 pixels at zoom 0.1 round to 0 and become 1.
    return static_cast<int>(std::clamp(zoomed, 1.0, double{QWIDGETSIZE_MAX}));
}

QImage WrapBitmapRows(const TExtBitmap& bitmap, const QRect& r) {
    // Clipping first keeps the row pointer and the extent inside the bitmap's buffer.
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
    // Without tracking, Qt sends moves only while a button is held, and OnPointerMove would miss
    // plain hovering.
    setMouseTracking(true);
    resize(0, 0);
}

TqvrImage::~TqvrImage() {
    // The callback holds this, and the graphic is destroyed only after this body, so it is
    // unhooked first.
    if (FGraphic) FGraphic->OnChange = nullptr;
}

void TqvrImage::SetGraphic(std::unique_ptr<TExtBitmap> graphic) {
    // The old graphic is unhooked before the move destroys it. A null graphic is allowed and
    // leaves the view without a picture.
    if (FGraphic) FGraphic->OnChange = nullptr;
    FGraphic = std::move(graphic);
    if (FGraphic) FGraphic->OnChange = [this] { PictureChanged(); };
    PictureChanged();
}

void TqvrImage::SetAutoSize(bool autoSize) {
    FAutoSize = autoSize;
    // Switching off keeps the current size; only switching on refits it.
    if (FAutoSize) PictureChanged();
}

void TqvrImage::SetIgnoreMouse(bool ignoreMouse) {
    FIgnoreMouse = ignoreMouse;
    setAttribute(Qt::WA_TransparentForMouseEvents, ignoreMouse);
}

void TqvrImage::SetZoom(double zoom) {
    // Written as a negation so that NaN is refused along with zero and negative zooms.
    if (!(zoom > 0) || zoom == FZoom) return;
    FZoom = zoom;
    if (FAutoSize) resize(sizeHint());
    update();
    emit Changed();
}

QPoint TqvrImage::PixelAt(QPointF position) const {
    // Floor, not a plain cast, so a point just left of or above the picture gives -1 and not pixel
    // 0.
    return {static_cast<int>(std::floor(position.x() / FZoom)),
            static_cast<int>(std::floor(position.y() / FZoom))};
}

void TqvrImage::SetStandIn(const TqvrImage* other) {
    if (other == FStandIn) return;
    // Cuts every connection from the old view's Changed to this one, so it no longer triggers
    // repaints here.
    if (FStandIn) disconnect(FStandIn, &TqvrImage::Changed, this, nullptr);
    FStandIn = other;
    if (FStandIn) connect(FStandIn, &TqvrImage::Changed, this, [this] { update(); });
    update();
}

QSize TqvrImage::sizeHint() const {
    return FGraphic ? QSize(ZoomedExtent(FGraphic->Width(), FZoom),
                            ZoomedExtent(FGraphic->Height(), FZoom))
                    : QSize(0, 0);
}

void TqvrImage::PictureChanged() {
    // The levels hold means of the old pixels, so they go before anything can paint again. Changed
    // comes last, when listeners already find the new size.
    FPyramid.Invalidate();
    if (FAutoSize) resize(sizeHint());
    update();
    emit Changed();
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
    if (OnPointerMove) OnPointerMove(this, std::nullopt);
}

void TqvrImage::mouseMoveEvent(QMouseEvent* event) {
    if (OnPointerMove) OnPointerMove(this, PixelAt(event->position()));
    QWidget::mouseMoveEvent(event);
}

void TqvrImage::paintEvent(QPaintEvent* event) {
    const TqvrImage& shown = FStandIn ? *FStandIn : *this;
    if (!shown.FGraphic) return;
    QPainter painter(this);
    for (const QRect& r : event->region()) shown.PaintPicture(painter, r, FZoom);
}

// Only the exposed part is wrapped and drawn, so a huge picture is never converted or
// scaled whole; one pixel more all round keeps smooth scaling seamless between parts.
void TqvrImage::PaintPicture(QPainter& painter, const QRect& r, double zoom) const {
    const TExtBitmap& bitmap = *FGraphic;
    const QRect covered(0, 0, ZoomedExtent(bitmap.Width(), zoom),
                        ZoomedExtent(bitmap.Height(), zoom));
    // Nothing erases the background beforehand, so the area beyond the picture has to be filled
    // here.
    for (const QRect& bare : QRegion(r).subtracted(covered))
        painter.fillRect(bare, palette().window());
    const QRect part = r.intersected(covered);
    if (part.isEmpty()) return;
    // Screen and image pixels coincide here, so part serves as the source rectangle too.
    if (zoom == 1) {
        painter.drawImage(part.topLeft(), WrapBitmapRows(bitmap, part));
        return;
    }
    int level = PyramidLevelFor(zoom);
    const QImage& reduced = FPyramid.Level(bitmap, level);
    // Level returns a null image for level 0 and when memory runs out; both cases draw from the
    // bitmap itself.
    if (reduced.isNull()) level = 0;
    // Screen pixels per pixel of the chosen level: zoom 0.3 picks level 1, whose pixels each take
    // 0.3 * 2 = 0.6 of a screen pixel.
    const double scale = zoom * std::ldexp(1.0, level);
    const QSize extent = level ? reduced.size() : QSize(bitmap.Width(), bitmap.Height());
    const QRect source = SourcePixels(part, scale, zoom < 1 ? 1 : 0).intersected(QRect({}, extent));
    const QImage pixels = level ? WrapImageRows(reduced, source) : WrapBitmapRows(bitmap, source);
    painter.save();
    // The source is whole pixels plus any margin, so its target can spill over part; the clip
    // keeps it off neighbouring areas. At zoom 4, screen columns 5 to 6 come from pixel 1, which
    // covers 4 to 7.
    painter.setClipRect(part);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom < 1);
    painter.drawImage(QRectF(source.x() * scale, source.y() * scale, source.width() * scale,
                             source.height() * scale),
                      pixels);
    painter.restore();
}

}  // namespace bowmend
