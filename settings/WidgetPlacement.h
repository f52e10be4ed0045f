#pragma once
// A top-level Qt widget seen as a window whose placement is remembered.

#include <QWidget>
#include <functional>
#include <utility>

#include "RegistryFormInfo.h"

namespace bowmend {

// The available areas of the screens Qt knows, the primary screen first.
std::vector<TScreenArea> DesktopScreens();

class TWidgetPlacement : public IRememberedWindow {
public:
    using TScreenSource = std::function<std::vector<TScreenArea>()>;

    // The widget must outlive this object. Tests hand in screens of their own.
    explicit TWidgetPlacement(QWidget& window, TScreenSource screens = DesktopScreens)
        : FWindow(window), FScreens(std::move(screens)) {}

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
    std::vector<TScreenArea> Screens() const override { return FScreens(); }

private:
    QWidget& FWindow;
    TScreenSource FScreens;
};

}  // namespace bowmend
