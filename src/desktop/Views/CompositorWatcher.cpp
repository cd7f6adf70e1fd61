#include "Views/CompositorWatcher.hpp"

#include "Views/DockWindowHints.hpp"
#include "X11/X11Connection.hpp"

#include <cstdlib>
#include <memory>
#include <string>
#include <xcb/xfixes.h>

namespace korvane {

CompositorWatcher::CompositorWatcher(X11Connection& x) : x_(x) {
    xcb_connection_t* c = x_.connection();
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (xfixes != nullptr && xfixes->present) {
        // Every client must announce the XFixes version it speaks before using it.
        std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
        const xcb_atom_t selection = x_.atom("_NET_WM_CM_S" + std::to_string(x_.screenNumber()));
        xcb_xfixes_select_selection_input(c, x_.root(), selection,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        xcb_flush(c);
        subscription_ =
            x_.subscribe(static_cast<std::uint8_t>(xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY),
                         [this, selection](const xcb_generic_event_t& event) {
                             const auto& notify =
                                 reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event);
                             if (notify.selection == selection) {
                                 recheck();
                             }
                         });
    }
    running_ = DockWindowHints::compositorRunning(x_);
}

void CompositorWatcher::recheck() {
    const bool running = DockWindowHints::compositorRunning(x_);
    if (running != running_) {
        running_ = running;
        changes_.notify(running_);
    }
}

} // namespace korvane
