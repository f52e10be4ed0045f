#pragma once
// The zoom levels every face's views step through, the zoom that fits a picture into a
// view, and how a zoom is written.

#include <string>

namespace bowmend {

inline constexpr double MinZoom = 1.0 / 64;
inline constexpr double MaxZoom = 32;

// The next step up or down from zoom: fractions of whole pixels below 100 %, whole
// multiples above, so that enlarged pixels are all the same size. Held at the ends.
double ZoomedIn(double zoom);
double ZoomedOut(double zoom);

// The largest zoom at which a picture fits into a view whole, within the limits above;
// 1 for an empty picture or view.
double FitZoom(int pictureWidth, int pictureHeight, int viewWidth, int viewHeight);

// "25 %", "6.3 %", "1200 %".
std::string ZoomText(double zoom);

}  // namespace bowmend
