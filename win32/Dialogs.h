#pragma once
// The system's dialogs: file names, messages, a yes or no, a JPEG quality, About.

#include <optional>
#include <string>
#include <vector>

#include "WinApi.h"
#include "window/IWindowFace.h"

namespace bowmend::win32 {

// The caption of every message box.
inline constexpr wchar_t ApplicationTitle[] = L"Bowmend - Quorvane Software";
// The resource of the JPEG quality dialog and its controls.
inline constexpr int QualityDialog = 100;
inline constexpr int QualityEdit = 101;
inline constexpr int QualityUpDown = 102;

// Empty when cancelled.
std::string OpenFileName(HWND owner, const std::string& folder,
                         const std::vector<TFileFilter>& filters);
TSavePlace SaveFileName(HWND owner, const TSaveQuestion& question);
void ShowMessage(HWND owner, const std::string& text, TMessageKind kind);
bool YesNo(HWND owner, const std::string& question);
std::optional<int> JpegQuality(HWND owner, int suggested);
void ShowAbout(HWND owner);

}  // namespace bowmend::win32
