#pragma once
// A view of one picture in a scrolling box of its own, drawn with StretchDIBits
// straight from the picture's rows at any zoom. Positions are in screen pixels of the
// zoomed picture, as the scroll bars count them.

#include <functional>
#include <optional>

#include "WinApi.h"
#include "WindowRouting.h"
#include "raster/image/ExtBitmap.h"

namespace bowmend::win32 {

class TImageView {
public:
    static void Register(HINSTANCE instance);
    // A child window of parent with the control id id.
    TImageView(HWND parent, int id);
    TImageView(const TImageView&) = delete;
    TImageView& operator=(const TImageView&) = delete;

    HWND Handle() const { return FWindow; }
    // Not owned; shown until another is given. nullptr shows nothing.
    void SetPicture(const TExtBitmap* picture);
    // Call when the picture's pixels or size changed.
    void PictureChanged();
    double Zoom() const { return FZoom; }
    // Keeps the picture's point under anchor (client coordinates) where it is.
    void SetZoom(double zoom, POINT anchor);
    void SetZoom(double zoom);
    // The visible part, in zoomed pixels.
    SIZE ClientSize() const;

    POINT Position() const { return FPosition; }
    // Clamped to the scroll range of each axis.
    void SetPosition(POINT position);
    // A pixel of the picture under a point of the view's client area.
    POINT PixelAt(POINT client) const;

    // The user scrolled this view.
    std::function<void()> OnScroll;
    // The picture's pixel under the pointer as it moves over the view; none as it leaves.
    std::function<void(std::optional<POINT> pixel)> OnPointer;
    // Ctrl and the wheel: steps (positive: in) at a point of the client area.
    std::function<void(int steps, POINT at)> OnWheelZoom;

private:
    template <class T>
    friend LRESULT CALLBACK RoutedWindowProc(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT Handle(UINT message, WPARAM w, LPARAM l);
    void Paint();
    void DrawPicture(HDC dc, const RECT& area);
    SIZE Extent() const;
    void UpdateScrollBars();
    void Scroll(int bar, int request);
    void Wheel(int bar, int delta);

    HWND FWindow = nullptr;
    const TExtBitmap* FPicture = nullptr;
    double FZoom = 1;
    POINT FPosition{0, 0};
    int FWheelTurn = 0;
    bool FTracking = false;
};

}  // namespace bowmend::win32
