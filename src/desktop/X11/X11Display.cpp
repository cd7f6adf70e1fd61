/*
 * Decides, before Qt starts, whether korvane can run on the X display, and otherwise returns a
 * sentence saying why not. choosePlatform probes the display over a short-lived connection of its
 * own and, if all is well, sets QT_QPA_PLATFORM, which Qt reads when the application object is
 * built. It must therefore run before that, and before logWaylandLimits, which looks at the same
 * variable.
 */
#include "X11/X11Display.hpp"

#include "Foundation/Logger.hpp"
#include "X11/X11Connection.hpp"
#include "X11/XcbReply.hpp"

#include <QByteArray>
#include <QtGlobal>
#include <cstdlib>
#include <string>
#include <xcb/xcb.h>

namespace korvane {
namespace {

// Costs a round trip per name, uncached: the atom cache belongs to X11Connection, which needs a
// running Qt.
xcb_atom_t intern(xcb_connection_t* c, const std::string& name) {
    const auto reply = takeReply(xcb_intern_atom_reply, c,
                                 xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data()));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The type of the settings the screen's settings manager publishes, where it is another than
// `_XSETTINGS_SETTINGS`. Qt reads them as it connects, and a reader of its own loops for good on
// another type, with the whole server grabbed: korvane must not start then.
std::optional<std::string> wrongSettingsType(xcb_connection_t* c, int screen) {
    // The selection is named after the screen, `_XSETTINGS_S0` for screen 0; without an owner no
    // settings manager runs there.
    const auto owner =
        takeReply(xcb_get_selection_owner_reply, c,
                  xcb_get_selection_owner(c, intern(c, "_XSETTINGS_S" + std::to_string(screen))));
    if (!owner || owner->owner == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    const xcb_atom_t settings = intern(c, "_XSETTINGS_SETTINGS");
    // A length of 0 fetches the type without any of the value. A missing property has type
    // XCB_ATOM_NONE and passes as harmless, as does a failed request.
    const auto property =
        takeReply(xcb_get_property_reply, c,
                  xcb_get_property(c, 0, owner->owner, settings, XCB_GET_PROPERTY_TYPE_ANY, 0, 0));
    if (!property || property->type == XCB_ATOM_NONE || property->type == settings) {
        return std::nullopt;
    }
    return X11Connection::atomName(c, property->type);
}

} // namespace

std::optional<std::string> X11Display::choosePlatform() {
    // A prefix test, so a value with options after "offscreen" is kept too; any other value is
    // replaced by "xcb" below.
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
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(display.constData(), &screen);
    // xcb_connect returns an object even when it fails, so the error must be asked for, and the
    // object is disconnected in either case.
    const bool reachable = xcb_connection_has_error(connection) == 0;
    // The type's name is copied into a string while the connection is still open, since looking it
    // up takes a request.
    const std::optional<std::string> settingsType =
        reachable ? wrongSettingsType(connection, screen) : std::nullopt;
    xcb_disconnect(connection);
    if (!reachable) {
        return "korvane cannot open the X display \"" + display.toStdString() + "\".";
    }
    if (settingsType) {
        return "korvane cannot start while the desktop's settings manager publishes its settings as type " +
               *settingsType +
               ", not _XSETTINGS_SETTINGS: Qt would hold the whole display reading them. Restart the "
               "settings manager.";
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    return std::nullopt;
}

bool X11Display::isWaylandSession() {
    // An empty WAYLAND_DISPLAY counts as unset; the session type then decides alone.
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
