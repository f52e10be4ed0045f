/*
 * Reads and changes a window's edges, client size and state, and lists the screens it could stand
 * on. Nothing about the window is cached: each question goes to Windows, so a setter sees the
 * effect of the one before it. Client heights leave out FChrome, which is added back when a size
 * is set and must therefore be current by then.
 */
#include "Placement.h"

namespace bowmend::win32 {

namespace {

BOOL CALLBACK AddScreen(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // A monitor that gives no information is left out; TRUE carries on with the next.
    if (!GetMonitorInfoW(monitor, &info)) return TRUE;
    auto& screens = *reinterpret_cast<std::vector<TScreenArea>*>(data);
    // The work area, without the taskbar. Its left and top can be negative on a monitor beside the
    // primary one.
    const RECT& r = info.rcWork;
    const TScreenArea area{int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top)};
    // The primary screen goes to the front, whatever the order of enumeration.
    if (info.dwFlags & MONITORINFOF_PRIMARY)
        screens.insert(screens.begin(), area);
    else
        screens.push_back(area);
    return TRUE;
}

}  // namespace

// A minimised or maximised window reports the bounds it will come back to, as the
// placement memory keeps them.
RECT TWindowPlacement::Bounds() const {
    RECT r{};
    GetWindowRect(FWindow, &r);
    return r;
}

TWindowState TWindowPlacement::WindowState() const {
    if (IsIconic(FWindow)) return TWindowState::wsMinimized;
    if (IsZoomed(FWindow)) return TWindowState::wsMaximized;
    return TWindowState::wsNormal;
}

void TWindowPlacement::SetWindowState(TWindowState state) {
    switch (state) {
        case TWindowState::wsMinimized:
            ShowWindow(FWindow, SW_SHOWMINNOACTIVE);
            break;
        case TWindowState::wsMaximized:
            ShowWindow(FWindow, SW_SHOWMAXIMIZED);
            break;
        case TWindowState::wsNormal:
            ShowWindow(FWindow, SW_SHOWNORMAL);
            break;
    }
}

void TWindowPlacement::SetLeft(int left) {
    // The window moves at once, with its other coordinate read back unchanged.
    SetWindowPos(FWindow, nullptr, left, Top(), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWindowPlacement::SetTop(int top) {
    SetWindowPos(FWindow, nullptr, Left(), top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int TWindowPlacement::ClientWidth() const {
    RECT r{};
    GetClientRect(FWindow, &r);
    return r.right;
}

int TWindowPlacement::ClientHeight() const {
    RECT r{};
    GetClientRect(FWindow, &r);
    return r.bottom - FChrome;
}

void TWindowPlacement::SetClientWidth(int width) { SetClientSize(width, ClientHeight()); }
void TWindowPlacement::SetClientHeight(int height) { SetClientSize(ClientWidth(), height); }

// The outer size grows by the same amount as the client area.
void TWindowPlacement::SetClientSize(int width, int height) {
    RECT client{};
    GetClientRect(FWindow, &client);
    // With a client area of 800 x 520 and a chrome of 20, asking for 705 x 334 gives -95 and 334 +
    // 20 - 520 = -166.
    const int dw = width - client.right;
    const int dh = height + FChrome - client.bottom;
    SetWindowPos(FWindow, nullptr, 0, 0, Width() + dw, Height() + dh,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::vector<TScreenArea> TWindowPlacement::Screens() const {
    std::vector<TScreenArea> screens;
    // The callback runs before this call returns, so it may write to the local vector.
    EnumDisplayMonitors(nullptr, nullptr, AddScreen, reinterpret_cast<LPARAM>(&screens));
    return screens;
}

}  // namespace bowmend::win32
