// The menus with their keys, the buttons and controls, and dropped files: each goes to
// the model as the command it is.

#include "CommandIds.h"
#include "Dialogs.h"
#include "Form.h"
#include "FormDesign.h"
#include "Wide.h"
#include "window/ViewZoom.h"

namespace bowmend::win32 {

namespace {

// An Id above zero is a command, and a negative one marks the place of the Open Recent submenu.
struct TMenuEntry {
    int Id;  // 0: a separator
    const wchar_t* Text;
};

// The text after the tab is only shown. The key itself works through the Keys table, so a changed
// shortcut has to be changed in both.
const TMenuEntry FileMenu[] = {{cmOpen, L"&Open...\tCtrl+O"},
                               {-1, L"Open &Recent"},
                               {0, nullptr},
                               {cmSaveAs, L"Save Result &As...\tCtrl+Shift+S"},
                               {0, nullptr},
                               {cmClose, L"&Close\tCtrl+Q"}};
const TMenuEntry ViewMenu[] = {{cmFitToWindow, L"&Fit to Window\tCtrl+0"},
                               {cmActualSize, L"&Actual Size\tCtrl+1"},
                               {cmZoomIn, L"Zoom &In\tCtrl++"},
                               {cmZoomOut, L"Zoom &Out\tCtrl+-"},
                               {0, nullptr},
                               {cmCompare, L"&Compare with Source\tC"}};
const TMenuEntry CorrectionMenu[] = {{cmPreview, L"Pre&view\tF5"},
                                     {cmProcess, L"&Process\tF9"},
                                     {0, nullptr},
                                     {cmDetect, L"&Detect Class and Phase\tCtrl+D"},
                                     {cmNearest, L"&Nearest Samples"}};
const TMenuEntry HelpMenu[] = {{cmAbout, L"&About Bowmend"}};

// The Qt window's shortcuts.
const ACCEL Keys[] = {
    {FCONTROL | FVIRTKEY, 'O', cmOpen},
    {FCONTROL | FSHIFT | FVIRTKEY, 'S', cmSaveAs},
    {FCONTROL | FVIRTKEY, 'Q', cmClose},
    {FVIRTKEY, VK_F5, cmPreview},
    {FVIRTKEY, VK_F9, cmProcess},
    {FCONTROL | FVIRTKEY, 'D', cmDetect},
    {FCONTROL | FVIRTKEY, '0', cmFitToWindow},
    {FCONTROL | FVIRTKEY, '1', cmActualSize},
    {FCONTROL | FVIRTKEY, VK_OEM_PLUS, cmZoomIn},
    {FCONTROL | FVIRTKEY, VK_ADD, cmZoomIn},
    {FCONTROL | FVIRTKEY, VK_OEM_MINUS, cmZoomOut},
    {FCONTROL | FVIRTKEY, VK_SUBTRACT, cmZoomOut},
    {FVIRTKEY, 'C', cmCompare},
};

}  // namespace

void TFormBowmend::CreateMenus() {
    // SetMenu gives this menu to the window, which destroys it together with its popups; the
    // form's destructor therefore frees only the accelerator table.
    FMenu = CreateMenu();
    // Made before the File menu is filled, since the entry with the negative id needs its handle.
    FRecentMenu = CreatePopupMenu();
    const auto add = [this](const wchar_t* title, std::span<const TMenuEntry> entries) {
        HMENU popup = CreatePopupMenu();
        for (const TMenuEntry& e : entries) {
            if (e.Id == 0)
                AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
            else if (e.Id < 0)
                AppendMenuW(popup, MF_POPUP, UINT_PTR(FRecentMenu), e.Text);
            else
                AppendMenuW(popup, MF_STRING, UINT_PTR(e.Id), e.Text);
        }
        AppendMenuW(FMenu, MF_POPUP, UINT_PTR(popup), title);
    };
    add(L"&File", FileMenu);
    add(L"&View", ViewMenu);
    add(L"&Correction", CorrectionMenu);
    add(L"&Help", HelpMenu);
    SetMenu(FWindow, FMenu);
    // The cast is there because the function takes a pointer to non-const entries, though it only
    // reads them.
    FAccelerators = CreateAcceleratorTableW(const_cast<ACCEL*>(Keys), int(std::size(Keys)));
}

void TFormBowmend::FillRecentMenu() {
    while (GetMenuItemCount(FRecentMenu) > 0) DeleteMenu(FRecentMenu, 0, MF_BYPOSITION);
    // Counts from 0 for the ids and is shown from 1: the first file is "&1 ..." with id 1100, the
    // second "&2 ..." with id 1101. Command turns an id back into a list index, so the menu has to
    // be filled again when the list changes.
    int number = 0;
    for (const std::string& path : FModel->RecentFiles()) {
        std::wstring shown;
        // An ampersand in a name is shown, not taken for the entry's accelerator.
        for (wchar_t c : Widen(path)) shown += c == L'&' ? std::wstring(L"&&") : std::wstring(1, c);
        const std::wstring text = L"&" + std::to_wstring(number + 1) + L" " + shown;
        AppendMenuW(FRecentMenu, MF_STRING, UINT_PTR(cmRecentFirst + number), text.c_str());
        ++number;
    }
    // The submenu has no command id of its own and is addressed by the handle it was appended
    // with. It is greyed when there are no recent files.
    EnableMenuItem(FMenu, UINT(UINT_PTR(FRecentMenu)),
                   MF_BYCOMMAND | (number ? MF_ENABLED : MF_GRAYED));
}

// Menu entries, keys and plain buttons meet here, which is why some cases carry two ids. While
// FBusy is not zero they are all ignored, the close command included.
void TFormBowmend::Command(int id) {
    if (FBusy) return;
    switch (id) {
        case cmOpen:
            FModel->OpenDialog();
            break;
        case cmSaveAs:
            FModel->SaveAs();
            break;
        case cmClose:
        case idButtonClose:
            // Posted, not sent, so that Command has returned before WM_DESTROY deletes the model.
            PostMessageW(FWindow, WM_CLOSE, 0, 0);
            break;
        case cmPreview:
        case idButtonPreview:
            FModel->Preview();
            CentreVertically();
            break;
        case cmProcess:
        case idButtonBowfix:
            FModel->Process();
            break;
        case cmDetect:
        case idButtonDetect:
            FModel->Detect();
            break;
        case cmNearest:
            // The present state is read from the model and its opposite handed back; the fit and
            // compare switches below are the form's own fields.
            FModel->SetNearest(!FModel->Controls().Nearest);
            break;
        case cmFitToWindow:
            SetFitToWindow(!FFitToWindow);
            break;
        case cmActualSize:
            SetZoom(1);
            break;
        case cmZoomIn:
            SetZoom(ZoomedIn(FZoom));
            break;
        case cmZoomOut:
            SetZoom(ZoomedOut(FZoom));
            break;
        case cmCompare:
            SetComparing(!FComparing);
            break;
        case cmAbout:
            ShowAbout(FWindow);
            break;
        default:
            // With three recent files the ids 1100 to 1102 are taken and 1102 opens the last;
            // other ids do nothing. The path is copied first, since Open may change the list it
            // comes from.
            if (id >= cmRecentFirst && id < cmRecentFirst + int(FModel->RecentFiles().size()))
                FModel->Open(std::string(FModel->RecentFiles()[std::size_t(id - cmRecentFirst)]));
    }
}

void TFormBowmend::ControlChanged(int id, int code) {
    // Drops the notifications that controls send while the form itself sets them, which would
    // otherwise reach the model as if the user had made the change.
    if (FSettingControls) return;
    const HWND control = GetDlgItem(FWindow, id);
    // The selected index is used as the class index directly, so the combo box has to list the
    // classes in the order of ResolutionClasses. The check box is tested before the general click
    // branch, which would send its id to Command.
    if (id == idComboBoxResolution && code == CBN_SELCHANGE)
        FModel->SetClassIndex(int(SendMessageW(control, CB_GETCURSEL, 0, 0)));
    else if (id == idEditPhasing && code == EN_CHANGE)
        PhaseEdited();
    else if (id == idCheckBoxCorrectGeometry && code == BN_CLICKED)
        FModel->SetGeometry(SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED);
    else if (code == BN_CLICKED)
        Command(id);
}

// What the edit box holds goes to the model once it is a phase; the box shows what the
// model keeps when the text is left.
void TFormBowmend::PhaseEdited() {
    BOOL valid = FALSE;
    const int phase =
        int(SendMessageW(GetDlgItem(FWindow, idUpDownPhasing), UDM_GETPOS32, 0, LPARAM(&valid)));
    // UDM_GETPOS32 reports an error through its second argument as a non-zero value.
    if (!valid) FModel->SetPhase(phase);
}

void TFormBowmend::Dropped(HDROP drop) {
    std::vector<std::string> files;
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // Without a buffer the call returns the length without the terminating NUL, hence the 1
        // added. For "C:\a.jpg" that makes 9 characters, and the second call returns 8, which cuts
        // the NUL off again.
        std::wstring name(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        name.resize(DragQueryFileW(drop, i, name.data(), UINT(name.size())));
        files.push_back(Narrow(name));
    }
    // Frees the drop's memory, which is possible because the names have been copied, and comes
    // before the model starts on them.
    DragFinish(drop);
    FModel->Drop(files);
}

}  // namespace bowmend::win32
