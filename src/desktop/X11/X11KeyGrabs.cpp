#include "X11/X11KeyGrabs.hpp"

#include "Foundation/Logger.hpp"
#include "X11/MacKeyTable.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

namespace korvane {
namespace {

// The lock combinations a grab must cover, or the key would not fire with Caps Lock or Num Lock on.
constexpr std::array<std::uint16_t, 4> lockVariants{0, MacKeyTable::xLock, MacKeyTable::xMod2,
                                                    MacKeyTable::xLock | MacKeyTable::xMod2};

constexpr std::uint8_t badAccess = 10;

std::vector<xcb_keycode_t> keycodesOf(xcb_key_symbols_t* symbols, std::uint32_t keysym) {
    std::vector<xcb_keycode_t> out;
    std::unique_ptr<xcb_keycode_t, decltype(&std::free)> codes(xcb_key_symbols_get_keycode(symbols, keysym),
                                                               &std::free);
    for (const xcb_keycode_t* code = codes.get(); code != nullptr && *code != XCB_NO_SYMBOL; ++code) {
        out.push_back(*code);
    }
    return out;
}

} // namespace

X11KeyGrabs::X11KeyGrabs(X11Connection& x11) : x11_(x11), symbols_(xcb_key_symbols_alloc(x11.connection())) {
    pressSubscription_ = x11_.subscribe(XCB_KEY_PRESS, [this](const xcb_generic_event_t& event) {
        keyPressed(reinterpret_cast<const xcb_key_press_event_t&>(event));
    });
    mappingSubscription_ = x11_.subscribe(
        XCB_MAPPING_NOTIFY, [this](const xcb_generic_event_t& event) { mappingChanged(event); });
    // Qt selects focus changes on each of its windows, so these are korvane's own.
    focusInSubscription_ =
        x11_.subscribe(XCB_FOCUS_IN, [this](const xcb_generic_event_t& event) { focusEvent(event); });
    focusOutSubscription_ =
        x11_.subscribe(XCB_FOCUS_OUT, [this](const xcb_generic_event_t& event) { focusEvent(event); });
}

X11KeyGrabs::~X11KeyGrabs() {
    for (auto& [id, grab] : grabs_) {
        drop(grab);
    }
    xcb_flush(x11_.connection());
    xcb_key_symbols_free(symbols_);
}

X11KeyGrabs::Result X11KeyGrabs::grab(std::uint32_t keysym, std::uint16_t modifiers, bool consumes,
                                      PressHandler onPress) {
    modifiers &= MacKeyTable::xShortcutModifiers;
    const bool taken = std::any_of(grabs_.begin(), grabs_.end(), [&](const auto& entry) {
        return entry.second.keysym == keysym && entry.second.modifiers == modifiers;
    });
    if (taken) {
        return {Outcome::alreadyGrabbed};
    }
    Grab grab{keysym, modifiers, consumes, std::move(onPress), {}};
    const Outcome outcome = take(grab);
    if (outcome != Outcome::grabbed) {
        return {outcome};
    }
    const GrabId id = nextId_++;
    grabs_.emplace(id, std::move(grab));
    return {Outcome::grabbed, id};
}

void X11KeyGrabs::release(GrabId id) {
    const auto found = grabs_.find(id);
    if (found == grabs_.end()) {
        return;
    }
    drop(found->second);
    xcb_flush(x11_.connection());
    grabs_.erase(found);
}

X11KeyGrabs::Outcome X11KeyGrabs::take(Grab& grab) {
    const auto keycodes = keycodesOf(symbols_, grab.keysym);
    if (keycodes.empty()) {
        return Outcome::noSuchKey;
    }
    // A passing grab freezes the keyboard at the press until the press is replayed.
    const std::uint8_t keyboardMode = grab.consumes ? XCB_GRAB_MODE_ASYNC : XCB_GRAB_MODE_SYNC;
    std::vector<xcb_void_cookie_t> cookies;
    for (const xcb_keycode_t keycode : keycodes) {
        for (const std::uint16_t lock : lockVariants) {
            cookies.push_back(xcb_grab_key_checked(x11_.connection(), 1, x11_.root(), grab.modifiers | lock,
                                                   keycode, XCB_GRAB_MODE_ASYNC, keyboardMode));
        }
    }
    bool refused = false;
    for (const auto cookie : cookies) {
        std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
            xcb_request_check(x11_.connection(), cookie), &std::free);
        refused |= error != nullptr;
        if (error && error->error_code != badAccess) {
            Logger::preset().error("Grabbing a key failed with X error %d.", int(error->error_code));
        }
    }
    grab.keycodes = keycodes;
    if (refused) {
        drop(grab); // ungrabbing combinations another client holds leaves its grabs alone
        return Outcome::heldByAnotherClient;
    }
    return Outcome::grabbed;
}

void X11KeyGrabs::drop(Grab& grab) {
    for (const xcb_keycode_t keycode : grab.keycodes) {
        for (const std::uint16_t lock : lockVariants) {
            xcb_ungrab_key(x11_.connection(), keycode, x11_.root(), grab.modifiers | lock);
        }
    }
    grab.keycodes.clear();
}

bool X11KeyGrabs::grabKeyboard(xcb_window_t window) {
    // owner_events: keys typed into korvane's other windows still go to those windows.
    const auto cookie = xcb_grab_keyboard(x11_.connection(), 1, window, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                                          XCB_GRAB_MODE_ASYNC);
    const std::unique_ptr<xcb_grab_keyboard_reply_t, decltype(&std::free)> reply(
        xcb_grab_keyboard_reply(x11_.connection(), cookie, nullptr), &std::free);
    return reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
}

void X11KeyGrabs::ungrabKeyboard() {
    xcb_ungrab_keyboard(x11_.connection(), XCB_CURRENT_TIME);
    xcb_flush(x11_.connection());
}

void X11KeyGrabs::keyPressed(const xcb_key_press_event_t& press) {
    const auto modifiers = static_cast<std::uint16_t>(press.state & MacKeyTable::xShortcutModifiers);
    for (auto& [id, grab] : grabs_) {
        if (grab.modifiers != modifiers ||
            std::find(grab.keycodes.begin(), grab.keycodes.end(), press.detail) == grab.keycodes.end()) {
            continue;
        }
        if (!grab.consumes) {
            // Thaw the keyboard first. A press reported on the root belongs to another
            // application: it gets the press as if never grabbed. One reported on a window of
            // korvane's own has reached it already and must not come twice.
            const bool others = press.event == x11_.root();
            xcb_allow_events(x11_.connection(), others ? XCB_ALLOW_REPLAY_KEYBOARD : XCB_ALLOW_ASYNC_KEYBOARD,
                             press.time);
            xcb_flush(x11_.connection());
        }
        const PressHandler handler = grab.onPress; // the handler may release its own grab
        handler(press);
        return;
    }
}

void X11KeyGrabs::mappingChanged(const xcb_generic_event_t& event) {
    auto notify = reinterpret_cast<const xcb_mapping_notify_event_t&>(event);
    xcb_refresh_keyboard_mapping(symbols_, &notify);
    if (notify.request != XCB_MAPPING_KEYBOARD) {
        return;
    }
    // The keysyms may sit on other keycodes now: grab them where they are.
    for (auto& [id, grab] : grabs_) {
        drop(grab);
        if (take(grab) != Outcome::grabbed) {
            Logger::preset().error(
                "A shortcut could not be grabbed again after the keyboard mapping changed.");
        }
    }
    xcb_flush(x11_.connection());
}

void X11KeyGrabs::focusEvent(const xcb_generic_event_t& event) {
    // Focus-in and focus-out events share their layout.
    const auto& focus = reinterpret_cast<const xcb_focus_in_event_t&>(event);
    // A grab's own start and end move no focus; the pointer's window is no focus either; and the
    // focus moving into one of korvane's own subwindows stays korvane's.
    if (focus.mode == XCB_NOTIFY_MODE_GRAB || focus.mode == XCB_NOTIFY_MODE_UNGRAB ||
        focus.detail == XCB_NOTIFY_DETAIL_POINTER || focus.detail == XCB_NOTIFY_DETAIL_INFERIOR ||
        !focusChanged_) {
        return;
    }
    focusChanged_((event.response_type & 0x7f) == XCB_FOCUS_IN ? focus.event : XCB_NONE);
}

} // namespace korvane
