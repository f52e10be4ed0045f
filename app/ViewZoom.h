#pragma once
// The window model's zoom steps (window/ViewZoom.h) in Qt's types.

#include <QSize>

#include "window/ViewZoom.h"

namespace bowmend {

double FitZoom(QSize picture, QSize viewport);

}  // namespace bowmend
