#pragma once
// A top-level Qt widget seen as a window whose placement is remembered. Its client area
// is the widget less the chrome (a menu bar, a status line) that the window keeps
// around it.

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
    int ClientWidth() const override { return FWindow.width() - FChrome.width(); }
    void SetClientWidth(int width) override {
        FWindow.resize(width + FChrome.width(), FWindow.height());
    }
    int ClientHeight() const override { return FWindow.height() - FChrome.height(); }
    void SetClientHeight(int height) override {
        FWindow.resize(FWindow.width(), height + FChrome.height());
    }
    std::vector<TScreenArea> Screens() const override { return FScreens(); }

    // How much wider and taller the widget is than its client area.
    void SetChrome(QSize chrome) { FChrome = chrome; }

private:
    QWidget& FWindow;
    TScreenSource FScreens;
    QSize FChrome{0, 0};
};

}  // namespace bowmend
