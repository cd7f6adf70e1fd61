#include "X11/X11HeldClickWatch.hpp"

#include "X11/MacKeyTable.hpp"

#include <utility>
#include <xcb/xinput.h>

namespace korvane {
namespace {

constexpr std::uint32_t primaryButtonBit = 1U << 1; // bit n of the mask is button n

QPointF pointOf(xcb_input_fp1616_t x, xcb_input_fp1616_t y) {
    return {x / 65536.0, y / 65536.0};
}

// The modifiers as Qt names them on X11, where Alt is Mod1 and Super is Mod4.
Qt::KeyboardModifiers modifiersOf(std::uint32_t state) {
    Qt::KeyboardModifiers modifiers;
    modifiers.setFlag(Qt::ShiftModifier, (state & MacKeyTable::xShift) != 0);
    modifiers.setFlag(Qt::ControlModifier, (state & MacKeyTable::xControl) != 0);
    modifiers.setFlag(Qt::AltModifier, (state & MacKeyTable::xMod1) != 0);
    modifiers.setFlag(Qt::MetaModifier, (state & MacKeyTable::xMod4) != 0);
    return modifiers;
}

} // namespace

X11HeldClickWatch::X11HeldClickWatch(X11Connection& x, Scheduler& loop, xcb_window_t window, Handler handler)
    : loop_(loop), window_(window), handler_(std::move(handler)) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(x.connection(), &xcb_input_id);
    if (extension == nullptr || !extension->present) {
        return;
    }
    opcode_ = extension->major_opcode;
    subscription_ = x.subscribe(XCB_GE_GENERIC, [this](const xcb_generic_event_t& event) { handle(event); });
}

void X11HeldClickWatch::handle(const xcb_generic_event_t& event) {
    const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    if (generic.extension != opcode_ ||
        (generic.event_type != XCB_INPUT_ENTER && generic.event_type != XCB_INPUT_LEAVE)) {
        return;
    }
    const auto& crossing = reinterpret_cast<const xcb_input_enter_event_t&>(event);
    if (crossing.event != window_) {
        return;
    }
    const std::optional<Click> held = std::exchange(held_, std::nullopt);
    // Only a grab on the window's frame, an ancestor, is the window manager holding a press made
    // on this window: a grab another window holds, ending over this one, tells of no press here.
    if (crossing.detail != XCB_INPUT_NOTIFY_DETAIL_ANCESTOR) {
        return;
    }
    const QPointF at = pointOf(crossing.event_x, crossing.event_y);
    if (generic.event_type == XCB_INPUT_LEAVE) {
        const std::uint32_t* buttons = xcb_input_enter_buttons(&crossing);
        const bool primaryDown = crossing.buttons_len > 0 && (buttons[0] & primaryButtonBit) != 0;
        if (crossing.mode == XCB_INPUT_NOTIFY_MODE_GRAB && primaryDown) {
            // The X server leaves the effective modifiers of crossing events empty; they are the
            // pressed, latched and locked ones together.
            const auto& mods = crossing.mods;
            held_ = Click{at, at, modifiersOf(mods.base | mods.latched | mods.locked)};
        }
        return;
    }
    if (crossing.mode == XCB_INPUT_NOTIFY_MODE_UNGRAB && held) {
        Click click = *held;
        click.releasedAt = at;
        // Out of the event filter: the click may change the dock, even take its window away.
        loop_.post(lifetime_.guard([click](X11HeldClickWatch& self) { self.handler_(click); }));
    }
}

} // namespace korvane
