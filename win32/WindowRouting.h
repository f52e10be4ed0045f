#pragma once
// A window procedure that hands each message to the object whose window it is: the
// object comes with WM_NCCREATE (CreateWindowExW's last argument) and stays in the
// window's user data. T has a field FWindow and a member Handle(message, w, l).

#include "WinApi.h"

namespace bowmend::win32 {

template <class T>
LRESULT CALLBACK RoutedWindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        auto* owner = static_cast<T*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
        owner->FWindow = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(owner));
    }
    auto* owner = reinterpret_cast<T*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return owner ? owner->Handle(message, w, l) : DefWindowProcW(window, message, w, l);
}

}  // namespace bowmend::win32
