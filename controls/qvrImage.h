#pragma once
// TqvrImage shows a TExtBitmap that it owns, straight from the bitmap's own pixel
// buffer, and repaints whenever the bitmap says it changed. It paints only what is
// exposed: at full size and above from the bitmap's own rows, below half size from a
// reduced copy (ViewPyramid.h).

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "ViewPyramid.h"
#include "raster/image/ExtBitmap.h"

namespace bowmend {

class TqvrImage : public QWidget {
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(TqvrImage* sender)>;

    explicit TqvrImage(QWidget* parent = nullptr);
    ~TqvrImage() override;

    // The picture's graphic; absent until one is given.
    TExtBitmap* Graphic() const { return FGraphic.get(); }
    // Takes ownership and shows the new bitmap at once.
    void SetGraphic(std::unique_ptr<TExtBitmap> graphic);

    // When set, the control takes the size of its picture at its zoom.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool autoSize);

    // Screen pixels per image pixel: above 1 each image pixel shows as a sharp block,
    // below 1 the picture is scaled smoothly.
    double Zoom() const { return FZoom; }
    void SetZoom(double zoom);
    // The image pixel under a point of the control (outside the picture when the point is).
    QPoint PixelAt(QPointF position) const;

    // Shows the picture of another view in place of its own, at this control's zoom and
    // place, until it is given none again. The other view must outlive the stand-in.
    const TqvrImage* StandIn() const { return FStandIn; }
    void SetStandIn(const TqvrImage* other);

    // The picture's reduced copies, made as painting below half size needs them.
    const TViewPyramid& Pyramid() const { return FPyramid; }

    // Kept for forms that set it; the control never erases its background either way.
    bool FlickerFree() const { return FFlickerFree; }
    void SetFlickerFree(bool flickerFree) { FFlickerFree = flickerFree; }

    // When set, the pointer passes through to whatever lies beneath.
    bool IgnoreMouse() const { return FIgnoreMouse; }
    void SetIgnoreMouse(bool ignoreMouse);

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    // The image pixel under the pointer as it moves over the control; none when it leaves.
    std::function<void(TqvrImage* sender, std::optional<QPoint> pixel)> OnPointerMove;

    QSize sizeHint() const override;

signals:
    // The picture changed: its pixels, its size or the zoom it is shown at.
    void Changed();

protected:
    virtual void DoMouseEnter();
    virtual void DoMouseLeave();

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void PictureChanged();
    // Draws the part r of the control from this view's picture at zoom.
    void PaintPicture(QPainter& painter, const QRect& r, double zoom) const;

    std::unique_ptr<TExtBitmap> FGraphic;
    mutable TViewPyramid FPyramid;
    const TqvrImage* FStandIn = nullptr;
    double FZoom = 1;
    bool FAutoSize = false;
    bool FFlickerFree = false;
    bool FIgnoreMouse = false;
};

// The part r of the bitmap as a QImage that points into its pixels; valid until the
// bitmap changes. Empty when r misses the bitmap.
QImage WrapBitmapRows(const TExtBitmap& bitmap, const QRect& r);

// The size of extent image pixels shown at zoom.
int ZoomedExtent(int extent, double zoom);

}  // namespace bowmend
