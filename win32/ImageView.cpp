/*
 * Draws one picture, scaled, into a scrolling child window and turns scroll bar, wheel and pointer
 * messages into new positions or callbacks. The zoom and the position, counted in zoomed pixels,
 * decide what is seen: scrolling, zooming and resizing all end in SetPosition, which clamps, moves
 * the bars and asks for a repaint. Painting then works back from the damaged area to the picture's
 * rows and columns. The picture is only pointed to, so its owner must keep it alive and report
 * changes to its size or pixels.
 */
#include "ImageView.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace bowmend::win32 {

namespace {

constexpr wchar_t ClassName[] = L"BowmendImageView";
// What one line of a scroll bar's arrow moves.
constexpr int LineStep = 16;

// Laid out as a BITMAPINFO with room for a full table of 256 colours, which is why DrawPicture may
// cast it to one.
struct TDibHeader {
    BITMAPINFOHEADER Header;
    RGBQUAD Colours[256];
};

// The rows first..last of picture as a top-down DIB of their own, so that the source
// rectangle never depends on which way up Windows counts a DIB's rows.
void DescribeRows(const TExtBitmap& picture, int rows, TDibHeader& dib) {
    dib = {};
    BITMAPINFOHEADER& h = dib.Header;
    h.biSize = sizeof h;
    h.biWidth = picture.Width();
    // A negative height marks the rows as running from the top down.
    h.biHeight = -rows;
    h.biPlanes = 1;
    h.biBitCount = WORD(BitsPerPixel(picture.PixelFormat()));
    h.biCompression = BI_RGB;
    if (picture.PixelFormat() != TPixelFormat::pf8bit) return;
    // An 8-bit picture without a palette is shown in greys.
    const TPalette& palette = picture.Palette().empty() ? GreyRamp() : picture.Palette();
    const std::size_t count = std::min<std::size_t>(palette.size(), 256);
    h.biClrUsed = DWORD(count);
    for (std::size_t i = 0; i < count; ++i)
        dib.Colours[i] = {palette[i].Blue, palette[i].Green, palette[i].Red, 0};
}

int Floor(double v) { return int(std::floor(v)); }
int Ceil(double v) { return int(std::ceil(v)); }
int Round(double v) { return int(std::lround(v)); }

}  // namespace

// Must run before the first view is constructed, as CreateWindowExW finds the class by its name.
void TImageView::Register(HINSTANCE instance) {
    RegisterRoutedClass<TImageView>(instance, ClassName, nullptr);
}

TImageView::TImageView(HWND parent, int id) {
    const auto instance = HINSTANCE(GetWindowLongPtrW(parent, GWLP_HINSTANCE));
    // Created with no size; nothing shows until the parent lays it out.
    FWindow = CreateWindowExW(WS_EX_CLIENTEDGE, ClassName, L"",
                              WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | WS_TABSTOP, 0, 0, 0,
                              0, parent, HMENU(INT_PTR(id)), instance, this);
}

LRESULT TImageView::Handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_PAINT:
            Paint();
            return 0;
        case WM_ERASEBKGND:
            // Claims the background as erased. Paint fills whatever the picture leaves free, so
            // erasing first would only flicker.
            return 1;
        case WM_SIZE:
            UpdateScrollBars();
            return 0;
        case WM_HSCROLL:
            Scroll(SB_HORZ, LOWORD(w));
            return 0;
        case WM_VSCROLL:
            Scroll(SB_VERT, LOWORD(w));
            return 0;
        case WM_MOUSEWHEEL:
            if (LOWORD(w) & MK_CONTROL) {
                // Fine wheels send parts of a notch, so the turn is summed and the remainder kept:
                // three turns of 50 give 0, 0 and 1 step, leaving 30 for the next.
                FWheelTurn += GET_WHEEL_DELTA_WPARAM(w);
                const int steps = FWheelTurn / WHEEL_DELTA;
                FWheelTurn -= steps * WHEEL_DELTA;
                // Wheel messages carry screen coordinates, unlike mouse moves. The casts to short
                // keep the negative ones of a monitor left of or above the primary.
                POINT at{short(LOWORD(l)), short(HIWORD(l))};
                ScreenToClient(FWindow, &at);
                if (steps && OnWheelZoom) OnWheelZoom(steps, at);
            } else {
                Wheel((LOWORD(w) & MK_SHIFT) ? SB_HORZ : SB_VERT, GET_WHEEL_DELTA_WPARAM(w));
            }
            return 0;
        case WM_MOUSEHWHEEL:
            // A positive delta means right here, but Wheel subtracts its delta, so the sign is
            // turned.
            Wheel(SB_HORZ, -GET_WHEEL_DELTA_WPARAM(w));
            return 0;
        case WM_MOUSEMOVE:
            // Windows reports a leave once per request, so tracking is asked for again on the
            // first move after each leave.
            if (!FTracking) {
                TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, FWindow, 0};
                FTracking = TrackMouseEvent(&track);
            }
            if (OnPointer) OnPointer(PixelAt({short(LOWORD(l)), short(HIWORD(l))}));
            return 0;
        case WM_MOUSELEAVE:
            FTracking = false;
            if (OnPointer) OnPointer(std::nullopt);
            return 0;
        case WM_LBUTTONDOWN:
            SetFocus(FWindow);
            return 0;
    }
    return DefWindowProcW(FWindow, message, w, l);
}

void TImageView::SetPicture(const TExtBitmap* picture) {
    FPicture = picture;
    PictureChanged();
}

void TImageView::PictureChanged() {
    UpdateScrollBars();
    InvalidateRect(FWindow, nullptr, FALSE);
}

SIZE TImageView::Extent() const {
    if (!FPicture || FPicture->Empty()) return {0, 0};
    return {Round(FPicture->Width() * FZoom), Round(FPicture->Height() * FZoom)};
}

SIZE TImageView::ClientSize() const {
    RECT r{};
    GetClientRect(FWindow, &r);
    return {r.right, r.bottom};
}

void TImageView::SetZoom(double zoom) {
    const SIZE client = ClientSize();
    SetZoom(zoom, {client.cx / 2, client.cy / 2});
}

// The anchor's place in the picture is worked out at the old zoom, then put back under the anchor
// at the new one. With anchor 100, position 50 and zoom 1 to 2, the place is 150 and the new
// position 300 - 100 = 200. The bars come first, so that their range already fits the new
// position.
void TImageView::SetZoom(double zoom, POINT anchor) {
    if (zoom == FZoom) return;
    const double x = (anchor.x + FPosition.x) / FZoom;
    const double y = (anchor.y + FPosition.y) / FZoom;
    FZoom = zoom;
    UpdateScrollBars();
    SetPosition({Round(x * zoom) - anchor.x, Round(y * zoom) - anchor.y});
    InvalidateRect(FWindow, nullptr, FALSE);
}

// Showing or hiding one bar changes the room of the other, so the bars are set until
// they settle.
void TImageView::UpdateScrollBars() {
    for (int pass = 0; pass < 3; ++pass) {
        const SIZE extent = Extent();
        const SIZE client = ClientSize();
        for (const auto& [bar, size, room] : {std::tuple{SB_HORZ, extent.cx, client.cx},
                                              std::tuple{SB_VERT, extent.cy, client.cy}}) {
            SCROLLINFO info{};
            info.cbSize = sizeof info;
            info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
            // The range includes its last value. For 1000 pixels in a room of 300, nMax is 999 and
            // the furthest position 700, the same limit SetPosition clamps to.
            info.nMax = std::max(0, int(size) - 1);
            info.nPage = UINT(std::max(0, int(room)));
            info.nPos = bar == SB_HORZ ? FPosition.x : FPosition.y;
            SetScrollInfo(FWindow, bar, &info, TRUE);
        }
        const SIZE after = ClientSize();
        if (after.cx == client.cx && after.cy == client.cy) break;
    }
    // The extent may have shrunk or the room grown, so the old position is clamped again.
    SetPosition(FPosition);
}

// A picture smaller than the view gets position 0 on that axis. OnScroll is not called here, only
// by Scroll and Wheel, so positions set by the program are not reported as the user's.
void TImageView::SetPosition(POINT position) {
    const SIZE extent = Extent();
    const SIZE client = ClientSize();
    position.x = std::clamp<LONG>(position.x, 0, std::max<LONG>(0, extent.cx - client.cx));
    position.y = std::clamp<LONG>(position.y, 0, std::max<LONG>(0, extent.cy - client.cy));
    if (position.x == FPosition.x && position.y == FPosition.y) return;
    FPosition = position;
    SetScrollPos(FWindow, SB_HORZ, FPosition.x, TRUE);
    SetScrollPos(FWindow, SB_VERT, FPosition.y, TRUE);
    InvalidateRect(FWindow, nullptr, FALSE);
}

void TImageView::Scroll(int bar, int request) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(FWindow, bar, &info);
    int pos = info.nPos;
    switch (request) {
        case SB_LINEUP:
            pos -= LineStep;
            break;
        case SB_LINEDOWN:
            pos += LineStep;
            break;
        case SB_PAGEUP:
            pos -= int(info.nPage);
            break;
        case SB_PAGEDOWN:
            pos += int(info.nPage);
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            // Taken from GetScrollInfo, because the message itself carries only 16 bits of the
            // position.
            pos = info.nTrackPos;
            break;
        case SB_TOP:
            pos = 0;
            break;
        case SB_BOTTOM:
            pos = info.nMax;
            break;
        default:
            return;
    }
    POINT p = FPosition;
    (bar == SB_HORZ ? p.x : p.y) = pos;
    SetPosition(p);
    if (OnScroll) OnScroll();
}

// One notch of 120 moves three lines, 48 pixels. Multiplying before dividing lets a turn of 30
// still move 12.
void TImageView::Wheel(int bar, int delta) {
    POINT p = FPosition;
    (bar == SB_HORZ ? p.x : p.y) -= delta * 3 * LineStep / WHEEL_DELTA;
    SetPosition(p);
    if (OnScroll) OnScroll();
}

// Not limited to the picture: a point beyond its edge gives a pixel outside it, which the receiver
// must expect. Floor keeps -0.5 at -1 instead of pixel 0.
POINT TImageView::PixelAt(POINT client) const {
    return {Floor((client.x + FPosition.x) / FZoom), Floor((client.y + FPosition.y) / FZoom)};
}

void TImageView::Paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(FWindow, &ps);
    const SIZE extent = Extent();
    const RECT picture{-FPosition.x, -FPosition.y, extent.cx - FPosition.x,
                       extent.cy - FPosition.y};
    RECT shown{};
    if (IntersectRect(&shown, &ps.rcPaint, &picture)) {
        DrawPicture(dc, shown);
        // The drawn part is cut out of the clip region, so the fill below touches only the
        // surroundings and the picture does not flicker.
        ExcludeClipRect(dc, shown.left, shown.top, shown.right, shown.bottom);
    }
    FillRect(dc, &ps.rcPaint, GetSysColorBrush(COLOR_BTNFACE));
    EndPaint(FWindow, &ps);
}

// Only the picture's rows and columns under area are handed over.
void TImageView::DrawPicture(HDC dc, const RECT& area) {
    // Rounded outwards to whole pixels, so that partly uncovered ones are drawn too.
    const int x0 = std::max(0, Floor((area.left + FPosition.x) / FZoom));
    const int x1 = std::min(FPicture->Width(), Ceil((area.right + FPosition.x) / FZoom));
    const int y0 = std::max(0, Floor((area.top + FPosition.y) / FZoom));
    const int y1 = std::min(FPicture->Height(), Ceil((area.bottom + FPosition.y) / FZoom));
    if (x1 <= x0 || y1 <= y0) return;
    TDibHeader dib;
    DescribeRows(*FPicture, y1 - y0, dib);
    const int left = Round(x0 * FZoom) - FPosition.x;
    const int top = Round(y0 * FZoom) - FPosition.y;
    // Both edges are rounded, not the width, so pieces painted separately meet without gaps. At
    // zoom 1.5, pixel 0 covers 0 to 2 and pixel 1 covers 2 to 3.
    const int width = Round(x1 * FZoom) - Round(x0 * FZoom);
    const int height = Round(y1 * FZoom) - Round(y0 * FZoom);
    // Enlarged pixels stay sharp blocks; a reduced picture is averaged.
    if (FZoom < 1) {
        SetStretchBltMode(dc, HALFTONE);
        // Windows asks for the brush origin to be set after choosing HALFTONE, or the brush
        // pattern may be misaligned.
        SetBrushOrgEx(dc, 0, 0, nullptr);
    } else {
        SetStretchBltMode(dc, COLORONCOLOR);
    }
    // The source starts at row 0 because the described DIB itself begins at row y0.
    StretchDIBits(dc, left, top, width, height, x0, 0, x1 - x0, y1 - y0, FPicture->ScanLine(y0),
                  reinterpret_cast<const BITMAPINFO*>(&dib), DIB_RGB_COLORS, SRCCOPY);
}

}  // namespace bowmend::win32
