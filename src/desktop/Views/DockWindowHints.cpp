#include "Views/DockWindowHints.hpp"

#include "X11/X11Connection.hpp"

#include <cstdlib>
#include <memory>
#include <string>
#include <xcb/shape.h>

namespace korvane {
namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// `_NET_WM_DESKTOP` of a window on every desktop (openbox advertises no sticky state).
constexpr std::uint32_t allDesktopsValue = 0xFFFFFFFF;

std::uint32_t currentDesktop(X11Connection& x) {
    std::uint32_t desktop = 0;
    if (xcb_ewmh_get_current_desktop_reply(
            &x.ewmh(), xcb_ewmh_get_current_desktop(&x.ewmh(), x.screenNumber()), &desktop, nullptr) == 0) {
        return 0;
    }
    return desktop;
}

} // namespace

void DockWindowHints::apply(bool allDesktops, bool mapped) {
    auto& ewmh = x_.ewmh();
    xcb_atom_t dockType = ewmh._NET_WM_WINDOW_TYPE_DOCK;
    // The window type is read at map time only; window managers ignore a change afterwards, and
    // Qt rewrites it at every flag change, so it is set again at every show.
    xcb_ewmh_set_wm_window_type(&ewmh, window_, 1, &dockType);
    setDesktop(allDesktops, mapped);
    setStates(mapped);
    xcb_flush(x_.connection());
}

void DockWindowHints::mapAgain(bool allDesktops) {
    apply(allDesktops, false);
    xcb_map_window(x_.connection(), window_);
    xcb_flush(x_.connection());
}

void DockWindowHints::setDesktop(bool allDesktops, bool mapped) {
    auto& ewmh = x_.ewmh();
    const std::uint32_t desktop = allDesktops ? allDesktopsValue : currentDesktop(x_);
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

bool DockWindowHints::compositorRunning(X11Connection& x) {
    const xcb_atom_t selection = x.atom("_NET_WM_CM_S" + std::to_string(x.screenNumber()));
    std::unique_ptr<xcb_get_selection_owner_reply_t, FreeDeleter> reply(xcb_get_selection_owner_reply(
        x.connection(), xcb_get_selection_owner(x.connection(), selection), nullptr));
    return reply && reply->owner != XCB_WINDOW_NONE;
}

} // namespace korvane
