// The controls keep their distance to the edges they are anchored to; the two views
// split the window's width and scroll together, the one under the pointer leading.

#include "Form.h"
#include "FormDesign.h"

namespace bowmend::win32 {

namespace {

RECT ChildBounds(HWND parent, HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

}  // namespace

void TFormBowmend::LayOut() {
    if (!FSourceView) return;
    RECT client{};
    GetClientRect(FWindow, &client);
    const int dx = client.right - Scaled(DesignClientWidth);
    const int dy = client.bottom - FChrome - Scaled(DesignClientHeight);
    for (const TControlDesign& d : ControlDesigns()) {
        if (!d.Right && !d.Bottom) continue;
        const HWND control = GetDlgItem(FWindow, d.Id);
        // A right-aligned label keeps its designed right edge at whatever width its
        // text gave it.
        int left = Scaled(d.Bounds.left);
        if (RightAligned(d)) {
            const RECT r = ChildBounds(FWindow, control);
            left = Scaled(d.Bounds.left + d.Bounds.right) - (r.right - r.left);
        }
        SetWindowPos(control, nullptr, left + (d.Right ? dx : 0),
                     Scaled(d.Bounds.top) + (d.Bottom ? dy : 0), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    FormResize();
    if (FFitToWindow) ApplyFit();
    InvalidateRect(FWindow, nullptr, TRUE);
}

void TFormBowmend::FormResize() {
    RECT client{};
    GetClientRect(FWindow, &client);
    const int w = client.right;
    const int closeTop = ChildBounds(FWindow, GetDlgItem(FWindow, idButtonClose)).top;
    const int top = Scaled(24);
    const int width = w / 2 - Scaled(8);
    const int height = closeTop - top - Scaled(8);
    // The positions are taken before the new size can clamp them.
    for (TImageView* view : {FSourceView.get(), FResultView.get()}) {
        FScrollLeft = view->Position().x;
        FScrollTop = view->Position().y;
    }
    SetWindowPos(FSourceView->Handle(), nullptr, Scaled(4), top, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(FResultView->Handle(), nullptr, w / 2 + Scaled(4), top, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    const HWND label = GetDlgItem(FWindow, idLabelDestHelp);
    const RECT designed = ChildBounds(FWindow, label);
    SetWindowPos(label, nullptr, w / 2 + Scaled(8), designed.top, width - Scaled(4),
                 designed.bottom - designed.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TFormBowmend::TakeScrollIfMouseOver(const TImageView& view) {
    // The client area grown by a scroll bar's breadth each way, so that the view's own
    // scroll bars count as part of it.
    RECT region{};
    GetClientRect(view.Handle(), &region);
    region.right += GetSystemMetrics(SM_CXVSCROLL);
    region.bottom += GetSystemMetrics(SM_CYHSCROLL);
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(view.Handle(), &p);
    if (PtInRect(&region, p)) {
        FScrollLeft = view.Position().x;
        FScrollTop = view.Position().y;
    }
}

void TFormBowmend::TimerSyncScrollTimer() {
    TakeScrollIfMouseOver(*FSourceView);
    TakeScrollIfMouseOver(*FResultView);
    for (TImageView* view : {FSourceView.get(), FResultView.get()}) {
        const POINT p = view->Position();
        if (p.x != FScrollLeft || p.y != FScrollTop) view->SetPosition({FScrollLeft, FScrollTop});
    }
}

// After Preview both views show the vertical middle, where the preview corrected.
void TFormBowmend::CentreVertically() {
    RECT box{};
    GetWindowRect(FResultView->Handle(), &box);
    const int picture = FResult ? int(FResult->Height() * FZoom + 0.5) : 0;
    FScrollTop = (picture - (box.bottom - box.top)) / 2;
    TimerSyncScrollTimer();
}

}  // namespace bowmend::win32
