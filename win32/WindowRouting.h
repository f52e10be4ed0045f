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

// Registers the class name for windows routed to T, with the arrow cursor; background
// null: T paints all of its window itself.
template <class T>
void RegisterRoutedClass(HINSTANCE instance, const wchar_t* name, HBRUSH background) {
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = RoutedWindowProc<T>;
    c.hInstance = instance;
    c.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    c.hbrBackground = background;
    c.lpszClassName = name;
    RegisterClassExW(&c);
}

}  // namespace bowmend::win32
