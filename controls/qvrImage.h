#pragma once
// TqvrImage shows a TExtBitmap that it owns, straight from the bitmap's own pixel
// buffer, and repaints whenever the bitmap says it changed.

#include <QWidget>
#include <functional>
#include <memory>

#include "ExtBitmap.h"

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

    // When set, the control takes the size of its picture.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool autoSize);

    // Kept for forms that set it; the control never erases its background either way.
    bool FlickerFree() const { return FFlickerFree; }
    void SetFlickerFree(bool flickerFree) { FFlickerFree = flickerFree; }

    // When set, the pointer passes through to whatever lies beneath.
    bool IgnoreMouse() const { return FIgnoreMouse; }
    void SetIgnoreMouse(bool ignoreMouse);

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

    QSize sizeHint() const override;

protected:
    virtual void DoMouseEnter();
    virtual void DoMouseLeave();

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void PictureChanged();

    std::unique_ptr<TExtBitmap> FGraphic;
    bool FAutoSize = false;
    bool FFlickerFree = false;
    bool FIgnoreMouse = false;
};

// The part r of the bitmap as a QImage that points into its pixels; valid until the
// bitmap changes. Empty when r misses the bitmap.
QImage WrapBitmapRows(const TExtBitmap& bitmap, const QRect& r);

}  // namespace bowmend
