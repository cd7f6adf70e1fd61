#include "X11/X11PointerButtonWatch.hpp"

#include "X11/XcbReply.hpp"

#include <algorithm>
#include <vector>
#include <xcb/xinput.h>

namespace korvane {
namespace {

constexpr std::uint32_t rawButtons =
    XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;

} // namespace

X11PointerButtonWatch::X11PointerButtonWatch(X11Connection& x11, Scheduler& loop) : x11_(x11), loop_(loop) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(x11_.connection(), &xcb_input_id);
    if (extension != nullptr && extension->present) {
        opcode_ = extension->major_opcode;
    }
}

X11PointerButtonWatch::~X11PointerButtonWatch() {
    stop();
}

bool X11PointerButtonWatch::start(Handler handler) {
    if (opcode_ == 0) {
        return false;
    }
    handler_ = std::make_shared<Handler>(std::move(handler));
    if (!subscription_.isActive()) {
        subscription_ =
            x11_.subscribe(XCB_GE_GENERIC, [this](const xcb_generic_event_t& event) { receive(event); });
        select(true);
        // Buttons already down when the watch begins; the events that follow keep the set.
        xcb_connection_t* connection = x11_.connection();
        held_ = 0;
        if (const auto pointer =
                takeReply(xcb_query_pointer_reply, connection, xcb_query_pointer(connection, x11_.root()))) {
            for (std::uint32_t button = 1; button <= 5; ++button) {
                if ((pointer->mask & (XCB_BUTTON_MASK_1 << (button - 1))) != 0) {
                    held_ |= 1U << button;
                }
            }
        }
    }
    return true;
}

void X11PointerButtonWatch::stop() {
    if (!subscription_.isActive()) {
        return;
    }
    subscription_.cancel();
    handler_.reset();
    select(false);
}

void X11PointerButtonWatch::select(bool watch) {
    xcb_connection_t* connection = x11_.connection();
    // Qt selects device events on the root too, and a selection replaces the client's earlier one
    // for the same device: read it, change only the raw button bits, write it back.
    // The first word of the mask holds the raw button bits; later words are kept as they are.
    std::vector<std::uint32_t> mask{0};
    if (const auto selected = takeReply(xcb_input_xi_get_selected_events_reply, connection,
                                        xcb_input_xi_get_selected_events(connection, x11_.root()))) {
        for (auto it = xcb_input_xi_get_selected_events_masks_iterator(selected.get()); it.rem > 0;
             xcb_input_event_mask_next(&it)) {
            if (it.data->deviceid == XCB_INPUT_DEVICE_ALL_MASTER && it.data->mask_len > 0) {
                const auto* words = reinterpret_cast<const std::uint32_t*>(it.data + 1);
                mask.assign(words, words + it.data->mask_len);
            }
        }
    }
    mask[0] = watch ? mask[0] | rawButtons : mask[0] & ~rawButtons;
    // The request carries the mask's header followed by its words.
    std::vector<std::uint32_t> selection(1 + mask.size());
    auto* head = reinterpret_cast<xcb_input_event_mask_t*>(selection.data());
    head->deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    head->mask_len = static_cast<std::uint16_t>(mask.size());
    std::copy(mask.begin(), mask.end(), selection.begin() + 1);
    xcb_input_xi_select_events(connection, x11_.root(), 1, head);
    xcb_flush(connection);
}

xcb_window_t X11PointerButtonWatch::innermostUnderPointer(xcb_window_t window) {
    // Window managers nest a client's window a few levels deep in their frame; a chain longer
    // than this is no frame.
    constexpr int maximumDepth = 16;
    xcb_connection_t* connection = x11_.connection();
    for (int depth = 0; depth < maximumDepth && window != XCB_WINDOW_NONE; ++depth) {
        const auto pointer =
            takeReply(xcb_query_pointer_reply, connection, xcb_query_pointer(connection, window));
        if (!pointer || pointer->child == XCB_WINDOW_NONE) {
            break;
        }
        window = pointer->child;
    }
    return window;
}

void X11PointerButtonWatch::receive(const xcb_generic_event_t& event) {
    const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    if (generic.extension != opcode_ || (generic.event_type != XCB_INPUT_RAW_BUTTON_PRESS &&
                                         generic.event_type != XCB_INPUT_RAW_BUTTON_RELEASE)) {
        return;
    }
    const auto& raw = reinterpret_cast<const xcb_input_raw_button_press_event_t&>(event);
    Event out;
    out.pressed = generic.event_type == XCB_INPUT_RAW_BUTTON_PRESS;
    out.button = raw.detail;
    if (out.button < 32) {
        held_ = out.pressed ? held_ | (1U << out.button) : held_ & ~(1U << out.button);
    }
    xcb_connection_t* connection = x11_.connection();
    const auto pointer =
        takeReply(xcb_query_pointer_reply, connection, xcb_query_pointer(connection, x11_.root()));
    if (pointer) {
        out.rootX = pointer->root_x;
        out.rootY = pointer->root_y;
    }
    if (out.pressed) {
        lastPress_ = Press{lastPress_.number + 1, pointer ? pointer->child : xcb_window_t{XCB_WINDOW_NONE}};
        out.window = innermostUnderPointer(lastPress_.topLevel);
    }
    loop_.post([out, handler = std::weak_ptr<Handler>(handler_)] {
        if (const auto current = handler.lock()) {
            (*current)(out);
        }
    });
}

} // namespace korvane
