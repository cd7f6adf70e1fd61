#include "X11/X11WindowLossWatch.hpp"

#include "X11/PropertyBounds.hpp"
#include "X11/XcbReply.hpp"

#include <string>

namespace korvane {
namespace {

constexpr std::uint8_t kSyntheticBit = 0x80;
// ICCCM's WM_STATE value of a window that no window manager holds.
constexpr std::uint32_t withdrawnState = 0;

} // namespace

X11WindowLossWatch::X11WindowLossWatch(X11Connection& x, Scheduler& loop, xcb_window_t window,
                                       Handler handler)
    : x_(x)
    , loop_(loop)
    , window_(window)
    , wmState_(x.atom("WM_STATE"))
    , managerSelection_(x.atom("WM_S" + std::to_string(x.screenNumber())))
    , handler_(std::move(handler)) {
    x_.addEventMask(window_, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE);
    for (const std::uint8_t type :
         {XCB_DESTROY_NOTIFY, XCB_UNMAP_NOTIFY, XCB_MAP_NOTIFY, XCB_REPARENT_NOTIFY, XCB_PROPERTY_NOTIFY}) {
        x_.subscribe(type, [this](const xcb_generic_event_t& event) { handle(event); }).store(subscriptions_);
    }
}

void X11WindowLossWatch::handle(const xcb_generic_event_t& event) {
    // Sent events only claim to be the server's: the unmap a client sends to the root when it
    // withdraws its own window is one.
    if ((event.response_type & kSyntheticBit) != 0) {
        return;
    }
    switch (event.response_type) {
    case XCB_DESTROY_NOTIFY:
        if (reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window == window_) {
            loop_.post(lifetime_.guard([](X11WindowLossWatch& self) { self.handler_(Loss::destroyed); }));
        }
        return;
    case XCB_MAP_NOTIFY:
        if (reinterpret_cast<const xcb_map_notify_event_t&>(event).window == window_) {
            lossReported_ = false;
        }
        return;
    case XCB_UNMAP_NOTIFY:
        if (reinterpret_cast<const xcb_unmap_notify_event_t&>(event).window != window_) {
            return;
        }
        break;
    case XCB_REPARENT_NOTIFY: {
        // A window manager framing the window takes it into a frame of its own: that is taking it
        // in, not letting it go, and comes before it sets WM_STATE, which a check would miss.
        // Letting go hands the window back to the root.
        const auto& reparent = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
        if (reparent.window != window_ || reparent.parent != x_.root()) {
            return;
        }
        break;
    }
    default: {
        const auto& property = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (property.window != window_ || property.atom != wmState_) {
            return;
        }
        break;
    }
    }
    // The window manager lets go of a window a moment after its unmapping: the check waits for
    // the events in hand to be taken in. The events of one letting go come over several turns of
    // the loop, and a window mapped again stays unmapped until the window manager has framed it:
    // one loss is told until the window is seen mapped again.
    if (!checkPosted_ && !lossReported_) {
        checkPosted_ = true;
        loop_.post(lifetime_.guard([](X11WindowLossWatch& self) {
            self.checkPosted_ = false;
            if (!self.lossReported_ && self.isLost()) {
                self.lossReported_ = true;
                self.handler_(Loss::unmapped);
            }
        }));
    }
}

bool X11WindowLossWatch::isLost() {
    xcb_connection_t* c = x_.connection();
    const auto attributesCookie = xcb_get_window_attributes(c, window_);
    const auto managerCookie = xcb_get_selection_owner(c, managerSelection_);
    const auto stateCookie = xcb_get_property(c, 0, window_, wmState_, wmState_, 0, 1);
    const auto attributes = takeReply(xcb_get_window_attributes_reply, c, attributesCookie);
    const auto manager = takeReply(xcb_get_selection_owner_reply, c, managerCookie);
    const auto state = takeReply(xcb_get_property_reply, c, stateCookie);
    if (!attributes || attributes->map_state != XCB_MAP_STATE_UNMAPPED) {
        return false; // gone (its DestroyNotify tells) or still mapped
    }
    // With no window manager running, nobody will map the window again, whatever WM_STATE says: a
    // manager that died (killed, crashed) leaves it Normal.
    if (manager && manager->owner == XCB_WINDOW_NONE) {
        return true;
    }
    const auto values = PropertyBounds::cardinals(state.get());
    return values.empty() || values.front() == withdrawnState;
}

} // namespace korvane
