/*
 * Decides whether a stored placement can be used as it is or has to move to the first screen. The
 * client size grows by the frame to the outer box, then loses the side border to give the box that
 * Holds tests against each screen. If none holds it, the client size is cut first and the position
 * clamped with the resulting outer size. Sums are done in 64 bits.
 */
#include "ScreenFit.h"

#include <algorithm>
#include <cstdint>

namespace bowmend {

namespace {

// Stored values are any 32-bit numbers; their sums need more room.
using TCoordinate = std::int64_t;

struct TBox {
    TCoordinate Left, Top, Width, Height;
    TCoordinate Right() const { return Left + Width; }
    TCoordinate Bottom() const { return Top + Height; }
};

TBox Outer(const TPlacement& p, TCoordinate frameWidth, TCoordinate frameHeight) {
    return {p.Left, p.Top, TCoordinate{p.ClientWidth} + frameWidth,
            TCoordinate{p.ClientHeight} + frameHeight};
}

// The window without the border that may lie beyond the screen's edges.
TBox Inner(const TBox& outer, TCoordinate border) {
    return {outer.Left + border, outer.Top + border, outer.Width - 2 * border,
            outer.Height - 2 * border};
}

bool Holds(const TScreenArea& screen, const TBox& window) {
    const TBox area{screen.Left, screen.Top, screen.Width, screen.Height};
    // Negative when the window lies wholly beside the screen, which then fails the test below.
    const auto edgeOnScreen =
        std::min(window.Right(), area.Right()) - std::max(window.Left, area.Left);
    return window.Width <= area.Width && window.Height <= area.Height && window.Top >= area.Top &&
           window.Top <= area.Bottom() - ReachableSize && edgeOnScreen >= ReachableSize;
}

// start moved just far enough for length to fit in [low, low + room), or to low.
int Clamp(TCoordinate start, TCoordinate length, TCoordinate low, TCoordinate room) {
    // A length greater than room gives low. Otherwise the result lies between low and start, both
    // int values, so the cast loses nothing.
    return static_cast<int>(std::max(low, std::min(start, low + room - length)));
}

}  // namespace

TPlacement FitToScreens(const TPlacement& stored, int frameWidth, int frameHeight,
                        const std::vector<TScreenArea>& screens) {
    // With a 16 wide frame the border is 8: a window at -8, -8 with outer size 1936 x 1056 is
    // tested as 0, 0, 1920 x 1040.
    const TCoordinate border = std::max(0, frameWidth / 2);
    const TBox inner = Inner(Outer(stored, frameWidth, frameHeight), border);
    if (screens.empty() || std::any_of(screens.begin(), screens.end(),
                                       [&](const auto& screen) { return Holds(screen, inner); }))
        return stored;
    const TScreenArea& primary = screens.front();
    TPlacement fitted = stored;
    fitted.ClientWidth = std::min(stored.ClientWidth, primary.Width - frameWidth);
    fitted.ClientHeight = std::min(stored.ClientHeight, primary.Height - frameHeight);
    const TBox outer = Outer(fitted, frameWidth, frameHeight);
    // On a 1920 wide screen at 0, a stored Left of 2500 with an outer width of 816 becomes 1920 -
    // 816 = 1104.
    fitted.Left = Clamp(stored.Left, outer.Width, primary.Left, primary.Width);
    fitted.Top = Clamp(stored.Top, outer.Height, primary.Top, primary.Height);
    return fitted;
}

}  // namespace bowmend
