/*
 * Runs the system's modal dialogs behind functions that take and return ordinary strings and
 * numbers, converting text with Widen and Narrow on the way. The buffers a file dialog points to
 * are locals that outlive the call. QualityProc and JpegQuality work as a pair: the suggested
 * value goes in as the dialog's init parameter and the chosen one comes back through EndDialog,
 * with 0 kept for a cancel.
 */
#include "Dialogs.h"

#include "Wide.h"
#include "engine/Jobs.h"
#include "platform/Version.h"

namespace bowmend::win32 {

namespace {

// "Name\0*.a;*.b\0...\0\0", as the file dialogs take their type lists.
std::wstring FilterText(const std::vector<TFileFilter>& filters) {
    std::wstring text;
    for (const TFileFilter& f : filters) {
        std::string patterns;
        for (const std::string& p : f.Patterns) patterns += (patterns.empty() ? "" : ";") + p;
        // "Images" with *.a and *.b gives "Images (*.a;*.b)", a NUL, "*.a;*.b" and a NUL. The NULs
        // are added as characters, since a literal "\0" would append nothing.
        text += Widen(f.Name + " (" + patterns + ")") + L'\0' + Widen(patterns) + L'\0';
    }
    return text + L'\0';
}

// Room for any path Windows can name.
constexpr std::size_t NameRoom = 32768;

}  // namespace

std::string OpenFileName(HWND owner, const std::string& folder,
                         const std::vector<TFileFilter>& filters) {
    // The dialog reads this buffer as the initial name and writes its answer there; all NULs means
    // no initial name.
    std::wstring name(NameRoom, L'\0');
    const std::wstring types = FilterText(filters);
    const std::wstring start = Widen(folder);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = types.c_str();
    ofn.lpstrFile = name.data();
    ofn.nMaxFile = DWORD(name.size());
    ofn.lpstrInitialDir = start.empty() ? nullptr : start.c_str();
    ofn.Flags =
        OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    // FALSE stands for a cancel and for a failed dialog alike; both give the empty string.
    if (!GetOpenFileNameW(&ofn)) return {};
    // c_str() ends the name at its first NUL; the whole string would carry the padding along.
    return Narrow(name.c_str());
}

TSavePlace SaveFileName(HWND owner, const TSaveQuestion& question) {
    std::wstring name = Widen(question.Suggested);
    // The suggestion stays in front, and the NULs behind it are room for the dialog's answer.
    name.resize(NameRoom, L'\0');
    const std::wstring types = FilterText(question.Filters);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = types.c_str();
    // Windows counts filters from 1 and TSaveQuestion from 0: Current 2 goes in as 3, and an
    // answer of 3 returns as 2.
    ofn.nFilterIndex = DWORD(question.Current + 1);
    ofn.lpstrFile = name.data();
    ofn.nMaxFile = DWORD(name.size());
    ofn.Flags =
        OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    if (!GetSaveFileNameW(&ofn)) return {};
    return {Narrow(name.c_str()), int(ofn.nFilterIndex) - 1};
}

void ShowMessage(HWND owner, const std::string& text, TMessageKind kind) {
    const UINT icon = kind == TMessageKind::Error     ? MB_ICONERROR
                      : kind == TMessageKind::Warning ? MB_ICONWARNING
                                                      : MB_ICONINFORMATION;
    MessageBoxW(owner, Widen(text).c_str(), ApplicationTitle, MB_OK | icon);
}

bool YesNo(HWND owner, const std::string& question) {
    return MessageBoxW(owner, Widen(question).c_str(), ApplicationTitle,
                       MB_YESNO | MB_ICONQUESTION) == IDYES;
}

namespace {

INT_PTR CALLBACK QualityProc(HWND dialog, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_INITDIALOG:
            // The range starts at 1, which leaves 0 free to mean cancelled.
            SendDlgItemMessageW(dialog, QualityUpDown, UDM_SETRANGE32, 1, 100);
            SendDlgItemMessageW(dialog, QualityUpDown, UDM_SETPOS32, 0, l);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(w) == IDOK) {
                BOOL failed = FALSE;
                const auto quality =
                    SendDlgItemMessageW(dialog, QualityUpDown, UDM_GETPOS32, 0, LPARAM(&failed));
                // While the up-down control reports an error, OK does nothing and the dialog stays
                // open.
                if (!failed) EndDialog(dialog, quality);
                return TRUE;
            }
            if (LOWORD(w) == IDCANCEL) {
                EndDialog(dialog, 0);
                return TRUE;
            }
    }
    return FALSE;
}

}  // namespace

std::optional<int> JpegQuality(HWND owner, int suggested) {
    // The dialog's template is looked up in the module that made the owner window.
    const auto instance = HINSTANCE(GetWindowLongPtrW(owner, GWLP_HINSTANCE));
    const INT_PTR quality =
        DialogBoxParamW(instance, MAKEINTRESOURCEW(QualityDialog), owner, QualityProc, suggested);
    // Covers the 0 of a cancel and the -1 of a dialog that could not be made.
    if (quality <= 0) return std::nullopt;
    return int(quality);
}

void ShowAbout(HWND owner) {
    const std::string text = std::string("Bowmend ") + FileVersion +
                             "\n\nRemoves the bow-tie effect from swath images of MODIS-type "
                             "scanners.\n\nQuorvane Software\n\n" +
                             LibraryVersions() + "Windows controls";
    MessageBoxW(owner, Widen(text).c_str(), L"About Bowmend", MB_OK | MB_ICONINFORMATION);
}

}  // namespace bowmend::win32
