// Where a remembered window may come back, against screens laid out by each case.

#include <gtest/gtest.h>

#include <climits>

#include "settings/ScreenFit.h"

namespace bowmend {

// Runs FitToScreens over a table of remembered placements and compares each result with the
// placement expected on that row's screens. Rows differ only in screens and placement, while the
// frame size is shared by all. GoogleTest finds PrintTo by argument-dependent lookup, so it must
// stay in the namespace of TPlacement for a failed row to print readable numbers.
void PrintTo(const TPlacement& p, std::ostream* out) {
    *out << p.Left << "," << p.Top << " " << p.ClientWidth << "x" << p.ClientHeight;
}

namespace {

// A 1920 x 1080 primary screen with a task bar, and a 1280 x 1024 one to its right.
const TScreenArea Primary{0, 0, 1920, 1040};
// Starts at x 1920, where Primary ends, so a window can span both without a gap.
const TScreenArea Second{1920, 0, 1280, 1024};
// Side frames of 4, a title bar of 30: outer size = client + 8 x 34.
constexpr int FrameWidth = 8, FrameHeight = 34;

struct TFitCase {
    const char* Name;
    std::vector<TScreenArea> Screens;
    // Left and Top place the outer frame, but the size is the client area's: 705 wide takes 713 on
    // screen.
    TPlacement Stored;
    TPlacement Expected;
};

TEST(ScreenFit, KeepsWhatStaysReachableAndBringsTheRestOntoThePrimaryScreen) {
    const std::vector<TScreenArea> both{Primary, Second}, one{Primary};
    // Neighbouring rows pin the limits: top 972 leaves 68 rows on screen and stays, 973 leaves 67
    // and moves up to 1040 - 368 = 672. Oversized windows shrink to 1920 - 8 by 1040 - 34.
    const TFitCase cases[] = {
        {"designed place", one, {192, 114, 705, 334}, {192, 114, 705, 334}},
        {"on the second screen", both, {2200, 300, 705, 334}, {2200, 300, 705, 334}},
        {"across both screens", both, {1700, 300, 705, 334}, {1700, 300, 705, 334}},
        {"mostly off the left edge", one, {-640, 300, 705, 334}, {-640, 300, 705, 334}},
        {"mostly below the bottom",
         one,
         {100, 1040 - 64 - 4, 705, 334},
         {100, 1040 - 64 - 4, 705, 334}},
        {"maximised, frame beyond the edges", one, {-4, -4, 1912, 1006}, {-4, -4, 1912, 1006}},
        {"filling the second screen", both, {1920, 0, 1272, 990}, {1920, 0, 1272, 990}},
        {"where a second screen was", one, {2200, 300, 705, 334}, {1920 - 713, 300, 705, 334}},
        {"far off every screen", both, {-3000, 50000, 1000, 800}, {0, 1040 - 834, 1000, 800}},
        {"title bar above the screen", one, {300, -40, 705, 334}, {300, 0, 705, 334}},
        {"a sliver at the right edge",
         one,
         {1920 - 60, 300, 705, 334},
         {1920 - 713, 300, 705, 334}},
        {"only the frame below the bottom",
         one,
         {100, 1040 - 63 - 4, 705, 334},
         {100, 1040 - 368, 705, 334}},
        {"larger than any screen", both, {0, 0, 32767, 32767}, {0, 0, 1912, 1006}},
        {"larger than its own screen", both, {1920, 0, 1600, 900}, {1920 - 1608, 0, 1600, 900}},
        {"largest numbers", both, {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {0, 0, 1912, 1006}},
        {"lowest numbers", both, {INT_MIN, INT_MIN, INT_MIN, INT_MIN}, {0, 0, INT_MIN, INT_MIN}},
        {"no screens known", {}, {-3000, 50000, 32767, 32767}, {-3000, 50000, 32767, 32767}},
    };
    // EXPECT_EQ carries on after a failure, so the streamed name tells which rows failed.
    for (const auto& c : cases)
        EXPECT_EQ(FitToScreens(c.Stored, FrameWidth, FrameHeight, c.Screens), c.Expected) << c.Name;
}

}  // namespace
}  // namespace bowmend
