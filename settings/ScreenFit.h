#pragma once
// Where a remembered window may come back: a placement is kept as stored only where the
// window stays reachable on a present screen, so a window closed on a screen that is gone
// (or a damaged store) cannot bring it back out of sight or larger than any screen.

#include <vector>

namespace bowmend {

// A screen's usable area (without task bars), in screen pixels.
struct TScreenArea {
    int Left, Top, Width, Height;
};

// Outer left and top edges, client size.
struct TPlacement {
    int Left, Top, ClientWidth, ClientHeight;
    bool operator==(const TPlacement&) const = default;
};

// The part of a window that must lie on a screen for the user to reach it: this much of
// its top edge, and this many rows below it.
inline constexpr int ReachableSize = 64;

// stored as it is when the window, with a frame of frameWidth x frameHeight around its
// client area, is no larger than one of screens and its top edge is reachable there
// (frame edges as thick as the side frame may hang over the screen's edges, as
// a maximised window's do). Otherwise the window moves onto screens[0], the primary
// screen, and shrinks to fit on it, keeping as much of its stored position as it can.
// No screens: stored as it is.
TPlacement FitToScreens(const TPlacement& stored, int frameWidth, int frameHeight,
                        const std::vector<TScreenArea>& screens);

}  // namespace bowmend
