#include "Views/DockWindowHints.hpp"

#include "X11/X11Connection.hpp"

#include <string>
#include <xcb/shape.h>

namespace korvane {

std::uint32_t DockWindowHints::currentDesktop() const {
    std::uint32_t desktop = 0;
    if (xcb_ewmh_get_current_desktop_reply(&x_.ewmh(),
                                           xcb_ewmh_get_current_desktop(&x_.ewmh(), x_.screenNumber()),
                                           &desktop, nullptr) == 0) {
        return 0;
    }
    return desktop;
}

void DockWindowHints::apply(bool allDesktops, bool mapped) {
    setHints(allDesktops ? DockWindowHints::allDesktops : currentDesktop(), mapped);
}

void DockWindowHints::setHints(std::uint32_t desktop, bool mapped) {
    auto& ewmh = x_.ewmh();
    xcb_atom_t dockType = ewmh._NET_WM_WINDOW_TYPE_DOCK;
    // The window type is read at map time only; window managers ignore a change afterwards, and
    // Qt rewrites it at every flag change, so it is set again at every show.
    xcb_ewmh_set_wm_window_type(&ewmh, window_, 1, &dockType);
    setDesktop(desktop, mapped);
    setStates(mapped);
    refuseCompositorShadow(window_);
}

void DockWindowHints::applyPopupHints() {
    auto& ewmh = x_.ewmh();
    xcb_atom_t tooltipType = ewmh._NET_WM_WINDOW_TYPE_TOOLTIP;
    xcb_ewmh_set_wm_window_type(&ewmh, window_, 1, &tooltipType);
    refuseCompositorShadow(window_);
}

void DockWindowHints::refuseCompositorShadow(xcb_window_t window) {
    const std::uint32_t noShadow = 0;
    xcb_change_property(x_.connection(), XCB_PROP_MODE_REPLACE, window, x_.atom("_COMPTON_SHADOW"),
                        XCB_ATOM_CARDINAL, 32, 1, &noShadow);
    xcb_flush(x_.connection());
}

void DockWindowHints::mapAgain(std::uint32_t desktop, bool overrideRedirect) {
    setHints(desktop, false);
    setOverrideRedirect(overrideRedirect);
    if (overrideRedirect) {
        // No window manager restacks it: it goes above what shows now, and stays there.
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(x_.connection(), window_, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    }
    xcb_map_window(x_.connection(), window_);
    xcb_flush(x_.connection());
}

void DockWindowHints::withdraw() {
    xcb_connection_t* c = x_.connection();
    xcb_unmap_window(c, window_);
    // The window manager hears of an unmapping inside its frame; the event sent to the root also
    // reaches one that never framed the window.
    xcb_unmap_notify_event_t event{};
    event.response_type = XCB_UNMAP_NOTIFY;
    event.event = x_.root();
    event.window = window_;
    xcb_send_event(c, 0, x_.root(), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

void DockWindowHints::stackBelow(xcb_window_t sibling) {
    // A managed window is restacked by the window manager; as a pager's request, since window
    // managers (openbox) carry out restacks relative to another window only for those.
    xcb_ewmh_request_restack_window(&x_.ewmh(), x_.screenNumber(), window_, sibling, XCB_STACK_MODE_BELOW);
    xcb_flush(x_.connection());
}

void DockWindowHints::setOverrideRedirect(bool overrideRedirect) {
    const std::uint32_t value = overrideRedirect ? 1 : 0;
    xcb_change_window_attributes(x_.connection(), window_, XCB_CW_OVERRIDE_REDIRECT, &value);
    xcb_flush(x_.connection());
}

void DockWindowHints::setDesktop(std::uint32_t desktop, bool mapped) {
    auto& ewmh = x_.ewmh();
    if (mapped) {
        xcb_ewmh_request_change_wm_desktop(&ewmh, x_.screenNumber(), window_, desktop,
                                           XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    } else {
        xcb_ewmh_set_wm_desktop(&ewmh, window_, desktop);
    }
}

void DockWindowHints::setStates(bool mapped) {
    auto& ewmh = x_.ewmh();
    xcb_atom_t wanted[] = {ewmh._NET_WM_STATE_SKIP_TASKBAR, ewmh._NET_WM_STATE_SKIP_PAGER,
                           ewmh._NET_WM_STATE_ABOVE};
    if (mapped) {
        xcb_ewmh_request_change_wm_state(&ewmh, x_.screenNumber(), window_, XCB_EWMH_WM_STATE_ADD, wanted[0],
                                         wanted[1], XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
        xcb_ewmh_request_change_wm_state(&ewmh, x_.screenNumber(), window_, XCB_EWMH_WM_STATE_ADD, wanted[2],
                                         XCB_ATOM_NONE, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
        return;
    }
    // Qt merges its own states into what the property holds when it maps the window.
    xcb_ewmh_set_wm_state(&ewmh, window_, 3, wanted);
}

void DockWindowHints::setInputRegion(const std::vector<QRect>& rectangles) {
    std::vector<xcb_rectangle_t> xRectangles;
    xRectangles.reserve(rectangles.size());
    for (const QRect& r : rectangles) {
        if (r.isEmpty()) {
            continue;
        }
        xRectangles.push_back({static_cast<std::int16_t>(r.x()), static_cast<std::int16_t>(r.y()),
                               static_cast<std::uint16_t>(r.width()),
                               static_cast<std::uint16_t>(r.height())});
    }
    xcb_shape_rectangles(x_.connection(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                         window_, 0, 0, static_cast<std::uint32_t>(xRectangles.size()), xRectangles.data());
    xcb_flush(x_.connection());
}

} // namespace korvane
