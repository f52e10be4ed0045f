// The designed controls, their hints and the desktop's font.

#include <algorithm>

#include "Form.h"
#include "FormDesign.h"
#include "Wide.h"
#include "engine/Jobs.h"
#include "window/ViewZoom.h"

namespace bowmend::win32 {

namespace {

// The screen's density for the whole system, as Windows before 10 knows it only.
int SystemDpi() {
    // A null window gives the device context of the whole screen, which must be released again.
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    // The fallback of 96 also keeps the result above zero, as SetFonts divides by it.
    return dpi > 0 ? dpi : 96;
}

}  // namespace

// Design pixels are meant for 96 dots per inch, and MulDiv rounds to the nearest: 6 pixels at 120
// dpi are 7.5 and become 8.
int TFormBowmend::Scaled(int pixels) const { return MulDiv(pixels, FDpi, 96); }

// The density of the monitor the window is on, where Windows (10 and later) tells it.
int WindowDpi(HWND window) {
    using TGetDpiForWindow = UINT(WINAPI*)(HWND);
    // Looked up at run time, because a direct import would keep the program from starting on a
    // Windows without this function.
    const auto get = reinterpret_cast<TGetDpiForWindow>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    // Zero means that the function is absent or refused the window; the system's density then
    // serves.
    const int dpi = get ? int(get(window)) : 0;
    return dpi > 0 ? dpi : SystemDpi();
}

// Creates the controls without a size and lets PlaceControls put them in place, the same step a
// change of density repeats. As children of the form they are destroyed with it.
void TFormBowmend::CreateControls() {
    for (const TControlDesign& d : ControlDesigns())
        CreateWindowExW(0, d.Class, d.Caption, WS_CHILD | WS_VISIBLE | d.Style, 0, 0, 0, 0, FWindow,
                        HMENU(INT_PTR(d.Id)), FInstance, nullptr);
    PlaceControls();
    FSourceView = std::make_unique<TImageView>(FWindow, idScrollBoxSource);
    FResultView = std::make_unique<TImageView>(FWindow, idScrollBoxDest);
    for (TImageView* view : {FSourceView.get(), FResultView.get()}) {
        // The view that was scrolled stores its position in the shared fields and runs the timer's
        // sync step at once, without waiting for the next tick.
        view->OnScroll = [this, view] {
            FScrollLeft = view->Position().x;
            FScrollTop = view->Position().y;
            TimerSyncScrollTimer();
        };
        view->OnPointer = [this](std::optional<POINT> pixel) {
            FPointer = pixel;
            UpdateStatusLine();
        };
        // Positive steps zoom in and negative ones out, so only one of the loops runs. Three steps
        // are worked out on a local value first and applied by a single ZoomAt around the pointer.
        view->OnWheelZoom = [this, view](int steps, POINT at) {
            double zoom = FZoom;
            for (; steps > 0; --steps) zoom = ZoomedIn(zoom);
            for (; steps < 0; ++steps) zoom = ZoomedOut(zoom);
            ZoomAt(zoom, *view, at);
        };
    }
    // The views come after the close button in the tab order, as designed.
    const HWND close = GetDlgItem(FWindow, idButtonClose);
    // Each call inserts a view directly behind the close button, so the one placed last comes
    // first: the order ends as close, source, result.
    SetWindowPos(FResultView->Handle(), close, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(FSourceView->Handle(), close, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

    const HWND combo = GetDlgItem(FWindow, idComboBoxResolution);
    for (const TResolutionClass& c : ResolutionClasses)
        SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(Widen(std::string(c.Name)).c_str()));
    const HWND upDown = GetDlgItem(FWindow, idUpDownPhasing);
    SendMessageW(upDown, UDM_SETBUDDY, WPARAM(GetDlgItem(FWindow, idEditPhasing)), 0);
    // The range is set before the position, because the control holds a position within its range.
    SendMessageW(upDown, UDM_SETRANGE32, MinPhase, MaxPhase);
    SendMessageW(upDown, UDM_SETPOS32, 0, DefaultPhase);
    // Limits what can be typed to two characters; text set by the program is not held to it.
    SendMessageW(GetDlgItem(FWindow, idEditPhasing), EM_SETLIMITTEXT, 2, 0);
    SendMessageW(GetDlgItem(FWindow, idProgressBar), PBM_SETRANGE32, 0, 100);
    // The bar finds its own place at the foot of the window, so zeros are enough here. It has to
    // exist before SetFonts, which gives it the font its height depends on.
    FStatusBar = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                 FWindow, HMENU(INT_PTR(idStatusBar)), FInstance, nullptr);
}

// The designed places at the window's density; the layout then moves what is anchored.
void TFormBowmend::PlaceControls() {
    for (const TControlDesign& d : ControlDesigns()) {
        // Bounds keeps a width and a height in right and bottom, not the far edges, so they go to
        // SetWindowPos without a subtraction.
        const RECT& r = d.Bounds;
        SetWindowPos(GetDlgItem(FWindow, d.Id), nullptr, Scaled(r.left), Scaled(r.top),
                     Scaled(r.right), Scaled(r.bottom), SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void TFormBowmend::CreateTips() {
    FTips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, FWindow,
                            nullptr, FInstance, nullptr);
    // Setting a maximum width is also what lets a long hint break into several lines.
    SendMessageW(FTips, TTM_SETMAXTIPWIDTH, 0, Scaled(400));
    for (const TControlDesign& d : ControlDesigns()) {
        if (!d.Hint) continue;
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        // The tool is named by its window handle in uId, and the tooltip subclasses that window to
        // see the mouse itself, so no messages need to be relayed.
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = FWindow;
        tool.uId = UINT_PTR(GetDlgItem(FWindow, d.Id));
        tool.lpszText = const_cast<wchar_t*>(d.Hint);
        SendMessageW(FTips, TTM_ADDTOOLW, 0, LPARAM(&tool));
    }
}

// The desktop's icon-title font, as the designed form takes it, at the window's density.
void TFormBowmend::SetFonts() {
    LOGFONTW font{};
    SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof font, &font, 0);
    // The height comes for the system's density and is carried over to the window's: -12 at 96 dpi
    // becomes -18 at 144.
    font.lfHeight = MulDiv(font.lfHeight, FDpi, SystemDpi());
    if (FFont) DeleteObject(FFont);
    FFont = CreateFontIndirectW(&font);
    // Visits the direct children, the views and the status bar among them. The tooltip is a popup
    // and not a child, so it keeps its font.
    for (HWND child = GetWindow(FWindow, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        SendMessageW(child, WM_SETFONT, WPARAM(FFont), TRUE);
    FitTexts();
}

// Labels take their text's size, and the Geometry box is never narrower than its
// caption, in whatever font the desktop has; a right-aligned label keeps its right edge.
void TFormBowmend::FitTexts() {
    HDC dc = GetDC(FWindow);
    // The text is measured in the font selected here; the old one is put back before the context
    // is released.
    const HGDIOBJ old = SelectObject(dc, FFont);
    for (const TControlDesign& d : ControlDesigns()) {
        const bool label = d.Id == idLabelHelpSource || d.Id == idLabelPhasing;
        if (!label && d.Id != idCheckBoxCorrectGeometry) continue;
        SIZE text{};
        GetTextExtentPoint32W(dc, d.Caption, int(wcslen(d.Caption)), &text);
        // Room for the check mark and a gap. With a designed width of 97, a caption of 100 and a
        // box of 15 + 6, the control becomes 121 wide.
        const int box = label ? 0 : GetSystemMetrics(SM_CXMENUCHECK) + Scaled(6);
        const int width = label ? text.cx : std::max<int>(Scaled(d.Bounds.right), text.cx + box);
        const HWND control = GetDlgItem(FWindow, d.Id);
        RECT r{};
        GetWindowRect(control, &r);
        // GetWindowRect answers in screen coordinates while SetWindowPos takes a child's place in
        // the parent's client area; both corners are converted.
        MapWindowPoints(nullptr, FWindow, reinterpret_cast<POINT*>(&r), 2);
        // A right edge at 200 and a new width of 60 put the left edge at 140.
        const int left = RightAligned(d) ? int(r.right) - width : int(r.left);
        SetWindowPos(control, nullptr, left, r.top, width,
                     label ? std::max<int>(text.cy, Scaled(d.Bounds.bottom)) : r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SelectObject(dc, old);
    ReleaseDC(FWindow, dc);
}

}  // namespace bowmend::win32
