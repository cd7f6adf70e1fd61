#include "Platform/DesktopPointer.hpp"

#include "Platform/ScreenSpace.hpp"
#include "X11/X11Connection.hpp"
#include "X11/XcbReply.hpp"

#include <QCursor>
#include <QGuiApplication>
#include <chrono>
#include <cstdlib>
#include <xcb/xcbext.h>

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
        if (!readFromX()) {
            return {};
        }
        return {location(), buttonsFromXMask(lastRead_->mask)};
    }
    if (!hasGuiApplication()) {
        return {}; // no GUI application: there is no pointer to read
    }
    // Qt numbers the buttons as the core does: primary 1, secondary 2, middle 4, then the rest.
    return {ScreenSpace::fromQt(QPointF(QCursor::pos())),
            static_cast<std::uint32_t>(QGuiApplication::mouseButtons().toInt())};
}

Point DesktopPointer::location() const {
    // The screens may have changed while the pointer stayed: without their count, converted at
    // every read.
    const auto screenChanges = screens_ != nullptr ? screens_->changeCount() : std::nullopt;
    if (!screenChanges || !converted_ || converted_->screenChanges != *screenChanges ||
        converted_->rootX != lastRead_->rootX || converted_->rootY != lastRead_->rootY) {
        converted_ = Converted{
            lastRead_->rootX, lastRead_->rootY, screenChanges.value_or(0),
            ScreenSpace::fromQt(ScreenSpace::qtFromPixels(QPoint(lastRead_->rootX, lastRead_->rootY)))};
    }
    return converted_->location;
}

bool DesktopPointer::readFromX() const {
    xcb_connection_t* connection = x11_->pollConnection();
    const auto now = std::chrono::steady_clock::now();
    // Raw pointer events that came since the last read are drained first (motion after this point
    // leaves one for the next read); the drain also reads in the answer to the question left.
    const bool moved = x11_->pointerMayHaveChanged();
    if (!moved && pending_) {
        // Still, as far as the devices tell; but a program may have moved the pointer (a warp
        // makes no raw event): the answer to the question left, once it has come, says so.
        void* answer = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (xcb_poll_for_reply(connection, pending_->sequence, &answer, &error) != 0) {
            const auto askedAt = pending_->askedAt;
            pending_.reset();
            const XcbReply<xcb_query_pointer_reply_t> reply(static_cast<xcb_query_pointer_reply_t*>(answer));
            std::free(error);
            if (reply) {
                lastRead_ = XRead{reply->root_x, reply->root_y, reply->mask};
                lastAskedAt_ = askedAt;
            }
        }
    }
    if (moved || !lastRead_ || now - lastAskedAt_ > trustedAnswerAge_) {
        if (pending_) {
            xcb_discard_reply(connection, pending_->sequence);
            pending_.reset();
        }
        // One request answers both: where the pointer is and which buttons are held.
        const auto reply =
            takeReply(xcb_query_pointer_reply, connection, xcb_query_pointer(connection, x11_->root()));
        if (!reply) {
            lastRead_.reset();
            return false;
        }
        lastRead_ = XRead{reply->root_x, reply->root_y, reply->mask};
        lastAskedAt_ = now;
    }
    // A question for a later read, which takes its answer without waiting.
    if (!moved && !pending_ && now - lastAskedAt_ >= askAgainAfter_) {
        pending_ = Question{xcb_query_pointer(connection, x11_->root()).sequence, now};
        xcb_flush(connection);
    }
    return true;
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
