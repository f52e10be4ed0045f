#pragma once
// The main window seen by the placement memory: its outer edges, its client size less
// the status line, and its state, through the window manager's own calls.

#include "WinApi.h"
#include "settings/RegistryFormInfo.h"

namespace bowmend::win32 {

class TWindowPlacement : public IRememberedWindow {
public:
    // chromeHeight: what the window keeps below its designed client area.
    TWindowPlacement(HWND window, int chromeHeight) : FWindow(window), FChrome(chromeHeight) {}

    TWindowState WindowState() const override;
    void SetWindowState(TWindowState state) override;
    int Left() const override { return Bounds().left; }
    void SetLeft(int left) override;
    int Top() const override { return Bounds().top; }
    void SetTop(int top) override;
    int Width() const override { return Bounds().right - Bounds().left; }
    int Height() const override { return Bounds().bottom - Bounds().top; }
    int ClientWidth() const override;
    void SetClientWidth(int width) override;
    int ClientHeight() const override;
    void SetClientHeight(int height) override;
    std::vector<TScreenArea> Screens() const override;
    // A density change makes the status line taller or shorter.
    void SetChrome(int chromeHeight) { FChrome = chromeHeight; }

private:
    RECT Bounds() const;
    void SetClientSize(int width, int height);

    HWND FWindow;
    int FChrome;
};

}  // namespace bowmend::win32
