#include "X11/X11Display.hpp"

#include "Foundation/Logger.hpp"

#include <QByteArray>
#include <QtGlobal>
#include <cstdlib>
#include <xcb/xcb.h>

namespace korvane {

std::optional<std::string> X11Display::choosePlatform() {
    if (qgetenv("QT_QPA_PLATFORM").startsWith("offscreen")) {
        return std::nullopt;
    }
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        return isWaylandSession() ? "korvane needs an X display: this Wayland session runs no XWayland "
                                    "(DISPLAY is not set)."
                                  : "korvane needs an X display: DISPLAY is not set.";
    }
    // Qt would abort on a display it cannot open; find out first, and say so.
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    const bool reachable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (!reachable) {
        return "korvane cannot open the X display \"" + display.toStdString() + "\".";
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    return std::nullopt;
}

bool X11Display::isWaylandSession() {
    return !qgetenv("WAYLAND_DISPLAY").isEmpty() || qgetenv("XDG_SESSION_TYPE") == "wayland";
}

void X11Display::logWaylandLimits() {
    if (isWaylandSession() && qgetenv("QT_QPA_PLATFORM") == "xcb") {
        Logger::screen().notice(
            "Running through XWayland: only X11 applications' windows are seen; native Wayland "
            "applications appear in no window list, preview or switcher, their windows cannot "
            "be moved or captured, and hot keys work only while an X11 window has the focus.");
    }
}

} // namespace korvane
