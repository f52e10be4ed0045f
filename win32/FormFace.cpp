// What the model asks of the window: show these pictures and controls, say this, ask
// for a name or a yes.

#include "CommandIds.h"
#include "Dialogs.h"
#include "Form.h"
#include "FormDesign.h"
#include "Wide.h"

namespace bowmend::win32 {

// Only the addresses are kept, so both pictures must outlive their time on the form or be replaced
// by another call. While comparing, ShowPictures gives the right view the source instead of the
// result.
void TFormBowmend::ShowImages(const TExtBitmap& source, const TExtBitmap& result) {
    FSource = &source;
    FResult = &result;
    ShowPictures();
}

// FSettingControls is true while the values go in, so a handler that runs inside one of these
// sends can tell them from the user's own changes. It must be cleared on every way out.
void TFormBowmend::SetControls(const TWindowControls& controls) {
    FSettingControls = true;
    SendMessageW(GetDlgItem(FWindow, idComboBoxResolution), CB_SETCURSEL,
                 WPARAM(controls.ClassIndex), 0);
    const HWND upDown = GetDlgItem(FWindow, idUpDownPhasing);
    // An equal position is left alone, so that no needless change reaches the control.
    if (int(SendMessageW(upDown, UDM_GETPOS32, 0, 0)) != controls.Phase)
        SendMessageW(upDown, UDM_SETPOS32, 0, controls.Phase);
    SendMessageW(GetDlgItem(FWindow, idCheckBoxCorrectGeometry), BM_SETCHECK,
                 controls.Geometry ? BST_CHECKED : BST_UNCHECKED, 0);
    CheckMenuItem(FMenu, cmNearest, MF_BYCOMMAND | (controls.Nearest ? MF_CHECKED : 0));
    EnableMenuItem(FMenu, cmSaveAs, MF_BYCOMMAND | (controls.CanSaveAs ? MF_ENABLED : MF_GRAYED));
    FSettingControls = false;
    FillRecentMenu();
}

void TFormBowmend::SetCaptions(const TWindowCaptions& captions) {
    // Stored first, because UpdateDestLabel builds its text from FCaptions.
    FCaptions = captions;
    SetWindowTextW(FWindow, Widen(captions.Title).c_str());
    UpdateDestLabel();
    FillRecentMenu();
}

void TFormBowmend::SetStatus(const TWindowStatus& status) {
    FStatus = status;
    UpdateStatusLine();
}

// No message is dispatched during a run, so the bar is painted at once.
void TFormBowmend::SetProgress(int position, int maximum) {
    const HWND bar = GetDlgItem(FWindow, idProgressBar);
    // With FALSE, PBM_GETRANGE returns the high limit; the range is set again only when that limit
    // differs.
    if (int(SendMessageW(bar, PBM_GETRANGE, FALSE, 0)) != maximum)
        SendMessageW(bar, PBM_SETRANGE32, 0, maximum);
    SendMessageW(bar, PBM_SETPOS, WPARAM(position), 0);
    UpdateWindow(bar);
}

void TFormBowmend::SetBusy(bool busy) {
    // A count, so that busy stretches can nest: after two calls with true, the first false leaves
    // 1 and the wait cursor stays. Each true needs its false; an extra false would leave -1, and
    // the next true would reach only 0 and show the arrow.
    FBusy += busy ? 1 : -1;
    SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(FBusy > 0 ? 32514 : 32512)));  // wait, arrow
}

void TFormBowmend::Say(const std::string& text, TMessageKind kind) {
    // With a script attached, it receives the message and no box opens that would wait for a user.
    // The questions below branch the same way.
    if (FScript) return FScript->Note(text, kind);
    ShowMessage(FWindow, text, kind);
}

std::string TFormBowmend::AskOpenFileName(const std::string& folder,
                                          const std::vector<TFileFilter>& filters) {
    if (FScript) return FScript->AnswerOpen(folder);
    return OpenFileName(FWindow, folder, filters);
}

TSavePlace TFormBowmend::AskSaveFileName(const TSaveQuestion& question) {
    if (FScript) return FScript->AnswerSave(question);
    return SaveFileName(FWindow, question);
}

// This build reads no file of several datasets: there is never a choice to make.
int TFormBowmend::AskChoice(const std::string&, const std::vector<std::string>&, int) { return -1; }

std::optional<int> TFormBowmend::AskJpegQuality(int suggested) {
    if (FScript) return FScript->AnswerQuality(suggested);
    return JpegQuality(FWindow, suggested);
}

bool TFormBowmend::AskYesNo(const std::string& question) {
    if (FScript) return FScript->AnswerYesNo(question);
    return YesNo(FWindow, question);
}

std::string TFormBowmend::PicturesFolder() {
    wchar_t* path = nullptr;
    std::string folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_CREATE, nullptr, &path)))
        folder = Narrow(path);
    // The shell allocates the path and the caller frees it, also after a failure; null is allowed
    // here. On failure the folder stays empty.
    CoTaskMemFree(path);
    return folder;
}

}  // namespace bowmend::win32
