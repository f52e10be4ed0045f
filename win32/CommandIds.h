#pragma once
// The commands of the menus and keys, by their ids.

namespace bowmend::win32 {

enum TCommandId : int {
    cmOpen = 1000,
    cmSaveAs,
    cmClose,
    cmPreview,
    cmProcess,
    cmDetect,
    cmNearest,
    cmFitToWindow,
    cmActualSize,
    cmZoomIn,
    cmZoomOut,
    cmCompare,
    cmAbout,
    // The entries of Open Recent, newest first.
    cmRecentFirst = 1100,
};

}  // namespace bowmend::win32
