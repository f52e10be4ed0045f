#include "WidgetPlacement.h"

namespace bowmend {

TWindowState TWidgetPlacement::WindowState() const {
    const auto state = FWindow.windowState();
    if (state & Qt::WindowMinimized) return TWindowState::wsMinimized;
    if (state & Qt::WindowMaximized) return TWindowState::wsMaximized;
    return TWindowState::wsNormal;
}

void TWidgetPlacement::SetWindowState(TWindowState state) {
    switch (state) {
        case TWindowState::wsMinimized:
            FWindow.setWindowState(Qt::WindowMinimized);
            break;
        case TWindowState::wsMaximized:
            FWindow.setWindowState(Qt::WindowMaximized);
            break;
        case TWindowState::wsNormal:
            FWindow.setWindowState(Qt::WindowNoState);
            break;
    }
}

}  // namespace bowmend
