#pragma once
// The zoom levels the views step through and the zoom that fits a picture into a view.

#include <QSize>
#include <QString>

namespace bowmend {

inline constexpr double MinZoom = 1.0 / 64;
inline constexpr double MaxZoom = 32;

// The next step up or down from zoom: fractions of whole pixels below 100 %, whole
// multiples above, so that enlarged pixels are all the same size. Held at the ends.
double ZoomedIn(double zoom);
double ZoomedOut(double zoom);

// The largest zoom at which picture fits into viewport whole, within the limits above;
// 1 for an empty picture or view.
double FitZoom(QSize picture, QSize viewport);

// "25 %", "6.3 %", "1200 %".
QString ZoomText(double zoom);

}  // namespace bowmend
