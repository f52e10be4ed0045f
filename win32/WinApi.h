#pragma once
// The Windows API without its colour macros, whose names the image types use for
// functions of their own.

#include <windows.h>
// after windows.h, which they need
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>
#undef GetRValue
#undef GetGValue
#undef GetBValue
