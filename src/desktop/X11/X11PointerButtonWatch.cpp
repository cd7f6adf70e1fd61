#include "X11/X11PointerButtonWatch.hpp"

#include "X11/XcbReply.hpp"

#include <algorithm>
#include <utility>
#include <vector>
#include <xcb/xinput.h>

namespace korvane {
namespace {

constexpr std::uint32_t rawButtons =
    XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;

// The wheel's four directions: a turn is a press and a release, a hundred a second while it spins.
bool isWheel(std::uint32_t button) {
    return button >= 4 && button <= 7;
}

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
    pending_.clear();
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
    const bool pressed = generic.event_type == XCB_INPUT_RAW_BUTTON_PRESS;
    if (isWheel(raw.detail)) {
        return;
    }
    if (raw.detail < 32) {
        held_ = pressed ? held_ | (1U << raw.detail) : held_ & ~(1U << raw.detail);
    }
    presses_ += pressed ? 1 : 0;
    pending_.add({pressed, raw.detail});
    if (!std::exchange(handOnPosted_, true)) {
        loop_.post(lifetime_.guard([](X11PointerButtonWatch& self) { self.handOn(); }));
    }
}

void X11PointerButtonWatch::handOn() {
    handOnPosted_ = false;
    const auto entries = pending_.take();
    if (entries.empty()) {
        return;
    }
    // The last press X sent is among them: the window under the pointer is asked for once, for it.
    const bool withPress = std::ranges::any_of(entries, &PendingButtonEvents::Entry::pressed);
    Whereabouts now;
    if (withPress) {
        now = lastPressWhereabouts();
    } else {
        xcb_connection_t* connection = x11_.connection();
        if (const auto pointer =
                takeReply(xcb_query_pointer_reply, connection, xcb_query_pointer(connection, x11_.root()))) {
            now.rootX = pointer->root_x;
            now.rootY = pointer->root_y;
        }
    }
    for (const auto& entry : entries) {
        const std::shared_ptr<Handler> handler = handler_;
        if (!handler) {
            return; // the watch stopped
        }
        Event out;
        out.pressed = entry.pressed;
        out.button = entry.button;
        out.rootX = now.rootX;
        out.rootY = now.rootY;
        out.window = entry.pressed ? now.window : xcb_window_t{XCB_WINDOW_NONE};
        (*handler)(out);
    }
}

X11PointerButtonWatch::Press X11PointerButtonWatch::lastPress() {
    return Press{presses_, lastPressWhereabouts().topLevel};
}

const X11PointerButtonWatch::Whereabouts& X11PointerButtonWatch::lastPressWhereabouts() {
    if (lastPressWhereabouts_.press == presses_) {
        return lastPressWhereabouts_;
    }
    Whereabouts found{presses_};
    xcb_connection_t* connection = x11_.connection();
    if (const auto pointer =
            takeReply(xcb_query_pointer_reply, connection, xcb_query_pointer(connection, x11_.root()))) {
        found.rootX = pointer->root_x;
        found.rootY = pointer->root_y;
        found.topLevel = pointer->child;
        found.window = innermostUnderPointer(pointer->child);
    }
    lastPressWhereabouts_ = found;
    return lastPressWhereabouts_;
}

} // namespace korvane
