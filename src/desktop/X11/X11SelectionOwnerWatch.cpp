/*
 * Keeps the current owner of one X selection in `owner_` and reports changes to a handler. The
 * constructor selects XFixes events, subscribes to them and reads the starting owner. A matching
 * event then only prompts `recheck()`, which asks the server again and calls the handler if the
 * answer differs. Without XFixes the owner is read once and never updated.
 */
#include "X11/X11SelectionOwnerWatch.hpp"

#include "X11/X11Connection.hpp"
#include "X11/XcbReply.hpp"

#include <xcb/xfixes.h>

namespace korvane {

X11SelectionOwnerWatch::X11SelectionOwnerWatch(X11Connection& x, xcb_atom_t selection, ChangeHandler onChange)
    : x_(x), selection_(selection), onChange_(std::move(onChange)) {
    xcb_connection_t* c = x_.connection();
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (xfixes != nullptr && xfixes->present) {
        // Every client must announce the XFixes version it speaks before using it.
        std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
        xcb_xfixes_select_selection_input(c, x_.root(), selection_,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        xcb_flush(c);
        subscription_ =
            x_.subscribe(static_cast<std::uint8_t>(xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY),
                         [this](const xcb_generic_event_t& event) {
                             const auto& notify =
                                 reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event);
                             // The event number covers all selections, so notifications about
                             // other ones are dropped here.
                             if (notify.selection == selection_) {
                                 recheck();
                             }
                         });
    }
    // Read after the events are selected, so a later change still produces an event. The handler
    // is not called for this first owner.
    owner_ = currentOwner();
}

xcb_window_t X11SelectionOwnerWatch::currentOwner() const {
    xcb_connection_t* c = x_.connection();
    const auto reply = takeReply(xcb_get_selection_owner_reply, c, xcb_get_selection_owner(c, selection_));
    return reply ? reply->owner : xcb_window_t{XCB_WINDOW_NONE};
}

void X11SelectionOwnerWatch::recheck() {
    // Asked again rather than taken from the event: events of earlier changes may still be queued.
    const xcb_window_t owner = currentOwner();
    // If ownership goes from A to B to C before the first event is handled, that event reports C
    // and the second finds nothing new.
    if (owner != owner_) {
        owner_ = owner;
        onChange_(owner_);
    }
}

} // namespace korvane
