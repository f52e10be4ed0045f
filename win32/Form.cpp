// The window's lifecycle and the messages it takes.

#include "Form.h"

#include "CommandIds.h"
#include "FormDesign.h"
#include "Wide.h"
#include "platform/Version.h"
#include "settings/BuiltInSettings.h"

namespace bowmend::win32 {

namespace {

// SetTimer's ids, which WM_TIMER hands back in its first parameter. TimerSyncScroll repeats until
// WM_DESTROY, TimerLoad is killed at its first tick.
enum TTimerId : UINT_PTR { TimerSyncScroll = 1, TimerLoad = 2 };

std::string StoredCaption() {
    return "MODIS bow-tie remover - from Ardenvale, " + std::string(builtin::MakerTown);
}

}  // namespace

// Has to run before a form is constructed, since the constructor creates windows of both classes.
void TFormBowmend::Register(HINSTANCE instance) {
    RegisterRoutedClass<TFormBowmend>(instance, ClassName, GetSysColorBrush(COLOR_BTNFACE));
    TImageView::Register(instance);
}

// The order counts. Scaled needs FDpi, the tips and fonts need the controls, and the status line
// is measured only once it has its font. The model comes after them, because it gets this form as
// the face it talks to.
TFormBowmend::TFormBowmend(HINSTANCE instance) : FInstance(instance) {
    FWindow = CreateWindowExW(0, ClassName, Widen(StoredCaption()).c_str(),
                              WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 192, 114, 713, 368, nullptr,
                              nullptr, instance, this);
    FDpi = WindowDpi(FWindow);
    CreateMenus();
    CreateControls();
    CreateTips();
    SetFonts();
    // The designed client area, with the status line below it.
    RECT status{};
    GetWindowRect(FStatusBar, &status);
    FChrome = status.bottom - status.top;
    RECT outer{0, 0, Scaled(DesignClientWidth), Scaled(DesignClientHeight) + FChrome};
    // Adds the frame, the caption and, through TRUE, the menu bar. Left and top turn negative, so
    // the size is a difference: with 8 pixels of frame on each side, the width grows by 16.
    AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, TRUE, 0);
    SetWindowPos(FWindow, nullptr, Scaled(192), Scaled(114), outer.right - outer.left,
                 outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE);
    FPlacement = std::make_unique<TWindowPlacement>(FWindow, FChrome);
    FFormInfo = std::make_unique<TRegistryFormInfo>(*FPlacement);
    FModel = std::make_unique<TWindowModel>(*this);
    FModel->SetCaption(StoredCaption() + " - V" + FileVersion);
    FModel->LoadSettings();
    DragAcceptFiles(FWindow, TRUE);
    LayOut();
}

TFormBowmend::~TFormBowmend() {
    // Destroying the window sends WM_DESTROY through Handle while the members still exist. If the
    // user closed the window before, WM_NCDESTROY has already set FWindow to null and nothing is
    // destroyed twice.
    if (FWindow) DestroyWindow(FWindow);
    if (FAccelerators) DestroyAcceleratorTable(FAccelerators);
    if (FFont) DeleteObject(FFont);
}

void TFormBowmend::Show(int showCommand, const std::string& file, const std::string& sample) {
    ShowWindow(FWindow, showCommand);
    FFormInfo->Restore();
    UpdateWindow(FWindow);
    SetTimer(FWindow, TimerSyncScroll, 60, nullptr);
    FStartFile = file;
    FSample = sample;
    // The sample lies in the program's folder, which need not be the user's to write.
    FModel->SetInstalledSample(sample);
    // Loading waits for the message loop, so the window is painted before the work starts;
    // FStartFile and FSample keep the names until then.
    SetTimer(FWindow, TimerLoad, 100, nullptr);
}

LRESULT TFormBowmend::Handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_COMMAND:
            // A control's notification carries its window handle here, with the id and the code in
            // w; menus and keys send zero.
            if (l)
                ControlChanged(LOWORD(w), HIWORD(w));
            else
                Command(LOWORD(w));
            return 0;
        case WM_SIZE:
            // A status bar places itself anew on any WM_SIZE, whatever the parameters, so zeros
            // will do.
            if (FStatusBar) SendMessageW(FStatusBar, WM_SIZE, 0, 0);
            LayOut();
            return 0;
        case WM_GETMINMAXINFO: {
            // Never smaller than the designed client area.
            RECT outer{0, 0, Scaled(DesignClientWidth), Scaled(DesignClientHeight) + FChrome};
            AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, TRUE, 0);
            auto* info = reinterpret_cast<MINMAXINFO*>(l);
            info->ptMinTrackSize = {outer.right - outer.left, outer.bottom - outer.top};
            return 0;
        }
        case WM_DROPFILES:
            Dropped(HDROP(w));
            return 0;
        case WM_TIMER:
            if (w == TimerSyncScroll) {
                TimerSyncScrollTimer();
            } else if (w == TimerLoad) {
                // Killed before Start, because a timer repeats: a message loop run inside Start
                // could otherwise deliver a second tick and start again.
                KillTimer(FWindow, TimerLoad);
                FModel->Start(FStartFile, FSample);
                if (FScript) FScript->Begin(*this);
            }
            return 0;
        case WM_DPICHANGED: {
            // Everything below depends on the new density, so it is stored first. The controls and
            // fonts follow, then the status line is measured in its new font, and FChrome is right
            // before the resize asks for the minimum size and the layout.
            FDpi = HIWORD(w);
            const auto* r = reinterpret_cast<const RECT*>(l);
            PlaceControls();
            SetFonts();
            SendMessageW(FStatusBar, WM_SIZE, 0, 0);
            RECT status{};
            GetWindowRect(FStatusBar, &status);
            FChrome = status.bottom - status.top;
            if (FPlacement) FPlacement->SetChrome(FChrome);
            // Windows suggests this rectangle for the new density.
            SetWindowPos(FWindow, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_CLOSE:
            DestroyWindow(FWindow);
            return 0;
        case WM_DESTROY:
            // The placement is stored before the correction's settings.
            DragAcceptFiles(FWindow, FALSE);
            KillTimer(FWindow, TimerSyncScroll);
            // Both objects go while FWindow is still a valid window, and the sync timer is stopped
            // before them, so no later tick finds them gone.
            FFormInfo.reset();
            FModel.reset();
            PostQuitMessage(0);
            return 0;
        case WM_NCDESTROY:
            FWindow = nullptr;
            break;
    }
    return DefWindowProcW(FWindow, message, w, l);
}

}  // namespace bowmend::win32
