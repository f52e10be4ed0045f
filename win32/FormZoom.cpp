// One zoom for both views, the fit that follows the window, the comparison that shows
// the source in the result's place, and the lines that say what the views show.

#include "CommandIds.h"
#include "Form.h"
#include "FormDesign.h"
#include "Wide.h"
#include "window/ViewZoom.h"

namespace bowmend::win32 {

void TFormBowmend::SetZoom(double zoom) {
    const SIZE client = FResultView->ClientSize();
    ZoomAt(zoom, *FResultView, {client.cx / 2, client.cy / 2});
}

// The point under anchor in view stays where it is; the other view follows.
void TFormBowmend::ZoomAt(double zoom, TImageView& view, POINT anchor) {
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    FFitToWindow = false;
    if (zoom != FZoom) {
        FZoom = zoom;
        view.SetZoom(zoom, anchor);
        FScrollLeft = view.Position().x;
        FScrollTop = view.Position().y;
        for (TImageView* other : {FSourceView.get(), FResultView.get()}) {
            if (other == &view) continue;
            other->SetZoom(zoom, anchor);
            other->SetPosition({FScrollLeft, FScrollTop});
        }
    }
    UpdateMenus();
    UpdateStatusLine();
}

void TFormBowmend::SetFitToWindow(bool fit) {
    FFitToWindow = fit;
    if (fit) ApplyFit();
    UpdateMenus();
}

void TFormBowmend::ApplyFit() {
    if (!FSource || FSource->Empty()) return;
    RECT box{};
    GetClientRect(FResultView->Handle(), &box);
    // The room the view has without its scroll bars, which a fitted picture never needs.
    if (GetWindowLongW(FResultView->Handle(), GWL_STYLE) & WS_VSCROLL)
        box.right += GetSystemMetrics(SM_CXVSCROLL);
    if (GetWindowLongW(FResultView->Handle(), GWL_STYLE) & WS_HSCROLL)
        box.bottom += GetSystemMetrics(SM_CYHSCROLL);
    const double zoom = FitZoom(FSource->Width(), FSource->Height(), box.right, box.bottom);
    FZoom = zoom;
    for (TImageView* view : {FSourceView.get(), FResultView.get()}) {
        view->SetZoom(zoom);
        view->SetPosition({0, 0});
    }
    FScrollLeft = FScrollTop = 0;
    UpdateStatusLine();
}

void TFormBowmend::SetComparing(bool comparing) {
    FComparing = comparing;
    ShowPictures();
    UpdateMenus();
}

void TFormBowmend::ShowPictures() {
    FSourceView->SetPicture(FSource);
    FResultView->SetPicture(FComparing ? FSource : FResult);
    if (FFitToWindow) ApplyFit();
    TimerSyncScrollTimer();
    UpdateDestLabel();
    UpdateStatusLine();
}

// The right view's label says what it shows: the source while comparing, a result that
// no longer matches the settings, or one of another file by that file's name.
void TFormBowmend::UpdateDestLabel() {
    std::string text =
        FComparing ? "Source"
        : !FCaptions.EarlierResultName.empty()
            ? "Processed image (out of date, from " + FCaptions.EarlierResultName + ")"
        : FCaptions.ResultStale ? "Processed image (out of date)"
                                : "Processed image";
    SetWindowTextW(GetDlgItem(FWindow, idLabelDestHelp), Widen(text).c_str());
}

void TFormBowmend::UpdateStatusLine() {
    std::string line;
    const auto add = [&line](const std::string& part) {
        if (part.empty()) return;
        if (!line.empty()) line += "   ";
        line += part;
    };
    add(FStatus.Size);
    if (FPointer) add(FModel->PointerText(FPointer->x, FPointer->y));
    add(FStatus.ClassAndPhase);
    add(FStatus.Offer);
    add(FStatus.Stale);
    add(FStatus.Choice);
    add(FStatus.Warning);
    add(ZoomText(FZoom) + (FComparing ? ", comparing" : ""));
    SendMessageW(FStatusBar, SB_SETTEXTW, 0, LPARAM(Widen(line).c_str()));
}

void TFormBowmend::UpdateMenus() {
    CheckMenuItem(FMenu, cmFitToWindow, MF_BYCOMMAND | (FFitToWindow ? MF_CHECKED : 0));
    CheckMenuItem(FMenu, cmCompare, MF_BYCOMMAND | (FComparing ? MF_CHECKED : 0));
    EnableMenuItem(FMenu, cmZoomIn, MF_BYCOMMAND | (FZoom < MaxZoom ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(FMenu, cmZoomOut, MF_BYCOMMAND | (FZoom > MinZoom ? MF_ENABLED : MF_GRAYED));
}

}  // namespace bowmend::win32
