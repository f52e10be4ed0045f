#pragma once
// The main form's designed controls: places at 96 dots per inch in the designed client
// area of 705 x 334, captions, hints and the edges each keeps its distance to.

#include <span>
#include <string_view>

#include "WinApi.h"

namespace bowmend::win32 {

inline constexpr int DesignClientWidth = 705;
inline constexpr int DesignClientHeight = 334;

// Control ids; commands of the menus and keys follow in FormCommands.h.
enum TControlId : int {
    idLabelHelpSource = 100,
    idLabelDestHelp,
    idScrollBoxSource,
    idScrollBoxDest,
    idComboBoxResolution,
    idLabelPhasing,
    idEditPhasing,
    idUpDownPhasing,
    idButtonDetect,
    idCheckBoxCorrectGeometry,
    idButtonPreview,
    idButtonBowfix,
    idProgressBar,
    idButtonClose,
    idStatusBar,
};

struct TControlDesign {
    int Id;
    const wchar_t* Class;
    const wchar_t* Caption;
    const wchar_t* Hint;  // null: none
    RECT Bounds;          // left, top, width, height
    bool Right;           // keeps its distance to the right edge
    bool Bottom;          // keeps its distance to the bottom edge
    DWORD Style;
};

// A label whose text is right-aligned: it keeps its designed right edge.
inline bool RightAligned(const TControlDesign& d) {
    return std::wstring_view(d.Class) == L"STATIC" && (d.Style & SS_RIGHT);
}

// In tab order. The two views are placed by the layout, not here.
std::span<const TControlDesign> ControlDesigns();

}  // namespace bowmend::win32
