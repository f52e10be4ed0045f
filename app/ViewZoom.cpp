/*
 * Unpacks two QSize values into the FitZoom overload taking four numbers.
 */
#include "ViewZoom.h"

namespace bowmend {

double FitZoom(QSize picture, QSize viewport) {
    return FitZoom(picture.width(), picture.height(), viewport.width(), viewport.height());
}

}  // namespace bowmend
