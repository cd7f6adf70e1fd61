#include "Platform/DesktopPointer.hpp"

#include "Platform/ScreenSpace.hpp"
#include "X11/X11Connection.hpp"
#include "X11/XcbReply.hpp"

#include <QCursor>
#include <QGuiApplication>

namespace korvane {
namespace {

bool hasGuiApplication() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

Point DesktopPointer::mouseLocation() const {
    return state().location;
}

Pointer::State DesktopPointer::state() const {
    if (x11_ != nullptr) {
        // One request answers both: where the pointer is and which buttons are held. Asked on the
        // poll connection, as auto-hide asks twenty times a second.
        xcb_connection_t* connection = x11_->pollConnection();
        const auto reply =
            takeReply(xcb_query_pointer_reply, connection, xcb_query_pointer(connection, x11_->root()));
        if (!reply) {
            return {};
        }
        return {ScreenSpace::fromQt(ScreenSpace::qtFromPixels(QPoint(reply->root_x, reply->root_y))),
                buttonsFromXMask(reply->mask)};
    }
    if (!hasGuiApplication()) {
        return {}; // no GUI application: there is no pointer to read
    }
    // Qt numbers the buttons as the core does: primary 1, secondary 2, middle 4, then the rest.
    return {ScreenSpace::fromQt(QPointF(QCursor::pos())),
            static_cast<std::uint32_t>(QGuiApplication::mouseButtons().toInt())};
}

std::uint32_t DesktopPointer::buttonsFromXMask(std::uint16_t mask) {
    // X numbers the middle button 2 and the secondary 3; the core the other way round. X buttons 4
    // and 5 are the wheel's steps, not buttons held down.
    std::uint32_t buttons = 0;
    if ((mask & XCB_BUTTON_MASK_1) != 0) {
        buttons |= 1u << 0;
    }
    if ((mask & XCB_BUTTON_MASK_3) != 0) {
        buttons |= 1u << 1;
    }
    if ((mask & XCB_BUTTON_MASK_2) != 0) {
        buttons |= 1u << 2;
    }
    return buttons;
}

} // namespace korvane
