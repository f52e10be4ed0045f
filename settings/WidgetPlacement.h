#pragma once
// A top-level Qt widget seen as a window whose placement is remembered.

#include <QWidget>

#include "RegistryFormInfo.h"

namespace bowmend {

class TWidgetPlacement : public IRememberedWindow {
public:
    // The widget must outlive this object.
    explicit TWidgetPlacement(QWidget& window) : FWindow(window) {}

    TWindowState WindowState() const override;
    void SetWindowState(TWindowState state) override;
    int Left() const override { return FWindow.x(); }
    void SetLeft(int left) override { FWindow.move(left, FWindow.y()); }
    int Top() const override { return FWindow.y(); }
    void SetTop(int top) override { FWindow.move(FWindow.x(), top); }
    int Width() const override { return FWindow.frameGeometry().width(); }
    int Height() const override { return FWindow.frameGeometry().height(); }
    int ClientWidth() const override { return FWindow.width(); }
    void SetClientWidth(int width) override { FWindow.resize(width, FWindow.height()); }
    int ClientHeight() const override { return FWindow.height(); }
    void SetClientHeight(int height) override { FWindow.resize(FWindow.width(), height); }

private:
    QWidget& FWindow;
};

}  // namespace bowmend
