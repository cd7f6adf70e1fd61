#include "Platform/DesktopPointer.hpp"

#include "Platform/ScreenSpace.hpp"
#include "X11/X11Connection.hpp"

#include <QCursor>
#include <QGuiApplication>
#include <cstdlib>
#include <memory>

namespace korvane {
namespace {

bool hasGuiApplication() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

Point DesktopPointer::mouseLocation() const {
    if (!hasGuiApplication()) {
        return {}; // no GUI application: there is no pointer to read
    }
    return ScreenSpace::fromQt(QPointF(QCursor::pos()));
}

std::uint32_t DesktopPointer::pressedMouseButtons() const {
    if (x11_ != nullptr) {
        std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
            xcb_query_pointer_reply(x11_->connection(), xcb_query_pointer(x11_->connection(), x11_->root()),
                                    nullptr),
            &std::free);
        return reply ? buttonsFromXMask(reply->mask) : 0;
    }
    if (!hasGuiApplication()) {
        return 0;
    }
    // Qt numbers the buttons as the core does: primary 1, secondary 2, middle 4, then the rest.
    return static_cast<std::uint32_t>(QGuiApplication::mouseButtons().toInt());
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
