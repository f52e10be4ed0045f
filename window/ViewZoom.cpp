/*
 * Steps a view's zoom through a fixed table, fits a picture to a view and writes a zoom as a
 * percentage. The functions keep no state: the caller passes the current zoom and stores the new
 * one.
 */
#include "ViewZoom.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace bowmend {

namespace {

// Must stay in rising order, as both searches take the first match, and must begin and end at
// MinZoom and MaxZoom.
constexpr double Steps[] = {1.0 / 64, 1.0 / 48, 1.0 / 32, 1.0 / 24, 1.0 / 16, 1.0 / 12,
                            1.0 / 8,  1.0 / 6,  1.0 / 4,  1.0 / 3,  1.0 / 2,  2.0 / 3,
                            1,        2,        3,        4,        6,        8,
                            12,       16,       24,       32};

// Zooms that differ by less are one: a fitted zoom may land a hair off a step.
constexpr double Tolerance = 1e-6;

}  // namespace

double ZoomedIn(double zoom) {
    // From 0.3 this gives 1/3. From 0.4999999 it gives 2/3, as that zoom already counts as 1/2.
    const auto next = std::find_if(std::begin(Steps), std::end(Steps),
                                   [&](double step) { return step > zoom * (1 + Tolerance); });
    return next == std::end(Steps) ? MaxZoom : *next;
}

double ZoomedOut(double zoom) {
    // Searched from the largest step down: 0.3 gives 1/4.
    const auto next = std::find_if(std::rbegin(Steps), std::rend(Steps),
                                   [&](double step) { return step < zoom * (1 - Tolerance); });
    return next == std::rend(Steps) ? MinZoom : *next;
}

double FitZoom(int pictureWidth, int pictureHeight, int viewWidth, int viewHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0 || viewWidth <= 0 || viewHeight <= 0) return 1;
    // The tighter side decides: 4000 x 2000 in a view of 1000 x 800 gives min(0.25, 0.4) = 0.25.
    const double zoom =
        std::min(double(viewWidth) / pictureWidth, double(viewHeight) / pictureHeight);
    return std::clamp(zoom, MinZoom, MaxZoom);
}

std::string ZoomText(double zoom) {
    const double percent = zoom * 100;
    char text[32];
    // The limit is 9.95 because one decimal would round anything from there up to "10.0"; 9.96 is
    // written "10 %", 9.94 "9.9 %".
    std::snprintf(text, sizeof text, "%.*f %%", percent < 9.95 ? 1 : 0, percent);
    return text;
}

}  // namespace bowmend
