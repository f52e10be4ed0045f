/*
 * Supplies the Qt side of the placement memory: the usable screen areas and the translation
 * between Qt's window state flags and TWindowState.
 */
#include "WidgetPlacement.h"

#include <QGuiApplication>
#include <QScreen>

namespace bowmend {

std::vector<TScreenArea> DesktopScreens() {
    std::vector<TScreenArea> areas;
    const QScreen* primary = QGuiApplication::primaryScreen();
    const auto add = [&](const QScreen* screen) {
        const QRect area = screen->availableGeometry();
        areas.push_back({area.x(), area.y(), area.width(), area.height()});
    };
    // FitToScreens falls back to the first entry, so the primary screen goes in first and the loop
    // skips it to avoid listing it twice.
    if (primary) add(primary);
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != primary) add(screen);
    return areas;
}

TWindowState TWidgetPlacement::WindowState() const {
    const auto state = FWindow.windowState();
    // Qt can set both flags at once; a maximised window that is minimised counts as minimised.
    // Full screen alone counts as normal.
    if (state & Qt::WindowMinimized) return TWindowState::wsMinimized;
    if (state & Qt::WindowMaximized) return TWindowState::wsMaximized;
    return TWindowState::wsNormal;
}

void TWidgetPlacement::SetWindowState(TWindowState state) {
    switch (state) {
        case TWindowState::wsMinimized:
            // Replaces the whole set of flags, so an earlier maximised flag is dropped.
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
