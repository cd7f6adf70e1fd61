/*
 * Checks global hot keys against a running X server, with xdotool pressing the keys and a handler
 * recording the id of each hot key that fires. The fixture stacks a connection, the key grabs made
 * on it and the hot keys that use those grabs. Since presses come back as events, the tests wait
 * on the event loop before they look at the recorded ids. Competing grabs and mapping changes are
 * made on separate xcb connections, which the server treats as other clients.
 */
#include "EventLoopWait.hpp"
#include "Platform/DesktopHotKeys.hpp"
#include "X11/MacKeyTable.hpp"
#include "X11Test.hpp"

#include <QProcess>
#include <X11/keysym.h>
#include <memory>
#include <vector>
#include <xcb/xcb_keysyms.h>

namespace korvane {
namespace {

// Key codes as registerEventHotKey takes them, not X keycodes: where a test needs the X keycode of
// the same key, it looks it up from XK_k or XK_j.
constexpr std::uint32_t keyK = 0x28;
constexpr std::uint32_t keyJ = 0x26;
constexpr std::uint32_t controlShift = MacKeyTable::carbonControl | MacKeyTable::carbonShift;

// Blocks until the program has ended. A program that cannot start or crashes gives a negative
// result, so it counts as failure too.
bool xdotool(const QStringList& arguments) {
    return QProcess::execute("xdotool", arguments) == 0;
}

class DesktopHotKeysTest : public test::X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        ASSERT_NO_FATAL_FAILURE(requirePrograms({"xdotool"}));
        x11 = X11Connection::fromQt();
        ASSERT_NE(x11, nullptr);
        grabs = std::make_unique<X11KeyGrabs>(*x11);
        hotKeys = std::make_unique<DesktopHotKeys>(grabs.get());
        // Keeps just the id: a hot key registered as {1, 7} is recorded as 7.
        ASSERT_EQ(hotKeys->installEventHandler([this](const HotKeyEvent* event) {
            pressed.push_back(event->hotKeyId->id);
            return HotKeyStatus::noErr;
        }),
                  HotKeyStatus::noErr);
    }

    // Members are destroyed in reverse order, so hotKeys goes before the grabs it points to, and
    // the grabs before their connection.
    std::unique_ptr<X11Connection> x11;
    std::unique_ptr<X11KeyGrabs> grabs;
    std::unique_ptr<DesktopHotKeys> hotKeys;
    std::vector<std::uint32_t> pressed;
};

TEST_F(DesktopHotKeysTest, firesWithAndWithoutCapsLockAndStopsWhenUnregistered) {
    HotKeyRef ref = 0;
    ASSERT_EQ(hotKeys->registerEventHotKey(keyK, controlShift, {1, 7}, ref), HotKeyStatus::noErr);

    ASSERT_TRUE(xdotool({"key", "ctrl+shift+k"}));
    ASSERT_TRUE(test::waitUntil([&] { return pressed.size() == 1; }));

    // X matches a grab on the exact modifier state, and Caps Lock adds its own bit, so a grab for
    // Control and Shift alone would miss this press.
    ASSERT_TRUE(xdotool({"key", "Caps_Lock"}));
    ASSERT_TRUE(xdotool({"key", "ctrl+shift+k"}));
    ASSERT_TRUE(test::waitUntil([&] { return pressed.size() == 2; }));
    // Caps Lock is a toggle: this press turns it off again for the steps below.
    ASSERT_TRUE(xdotool({"key", "Caps_Lock"}));
    EXPECT_EQ(pressed, (std::vector<std::uint32_t>{7, 7}));

    // Other modifiers held make another shortcut.
    ASSERT_TRUE(xdotool({"key", "ctrl+shift+alt+k"}));
    ASSERT_EQ(hotKeys->unregisterEventHotKey(ref), HotKeyStatus::noErr);
    ASSERT_TRUE(xdotool({"key", "ctrl+shift+k"}));
    // A round trip after the presses: any event they caused has been read by then.
    HotKeyRef probe = 0;
    // A press that must not fire cannot be waited for, so id 8 serves as an end mark: a stray 7
    // delivered before it would spoil the expected 7, 7, 8.
    ASSERT_EQ(hotKeys->registerEventHotKey(keyJ, controlShift, {1, 8}, probe), HotKeyStatus::noErr);
    ASSERT_TRUE(xdotool({"key", "ctrl+shift+j"}));
    ASSERT_TRUE(test::waitUntil([&] { return pressed.size() == 3; }));
    EXPECT_EQ(pressed, (std::vector<std::uint32_t>{7, 7, 8}));
}

TEST_F(DesktopHotKeysTest, aKeyAnotherClientHoldsIsRefusedAndOneOfOursIsNotTakenTwice) {
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(other);
    xcb_keycode_t* keycodes = xcb_key_symbols_get_keycode(symbols, XK_j);
    ASSERT_NE(keycodes, nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(other)).data;
    // The check waits for the server's answer, and null means the grab was granted, so the key is
    // taken before korvane asks for it.
    std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
        xcb_request_check(other, xcb_grab_key_checked(other, 1, screen->root,
                                                      XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT, keycodes[0],
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)),
        &std::free);
    std::free(keycodes);
    xcb_key_symbols_free(symbols);
    ASSERT_EQ(error, nullptr);

    HotKeyRef ref = 0;
    EXPECT_EQ(hotKeys->registerEventHotKey(keyJ, controlShift, {1, 1}, ref),
              HotKeyStatus::eventHotKeyExistsErr);
    EXPECT_EQ(ref, 0u);

    // Its grabs go with it, once the server has seen the connection close: until then the key is
    // still refused, and each refusal holds nothing.
    xcb_disconnect(other);
    std::int32_t registered = HotKeyStatus::eventHotKeyExistsErr;
    ASSERT_TRUE(test::waitUntil([&] {
        // Once registered, do not ask again: a repeat would be refused as a duplicate and
        // overwrite the success.
        if (registered != HotKeyStatus::noErr) {
            registered = hotKeys->registerEventHotKey(keyJ, controlShift, {1, 1}, ref);
        }
        return registered == HotKeyStatus::noErr;
    }));
    HotKeyRef second = 0;
    // The server lets one client grab the same key again, so this refusal has to come from
    // korvane's own bookkeeping.
    EXPECT_EQ(hotKeys->registerEventHotKey(keyJ, controlShift, {1, 2}, second),
              HotKeyStatus::eventHotKeyExistsErr);
    ASSERT_TRUE(xdotool({"key", "ctrl+shift+j"}));
    ASSERT_TRUE(test::waitUntil([&] { return pressed.size() == 1; }));
    EXPECT_EQ(pressed.front(), 1u);
}

// Another client moves a keysym to another keycode, as a layout switch does.
void moveKeysym(std::uint32_t keysym, std::uint32_t shifted, xcb_keycode_t from, xcb_keycode_t to) {
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    const xcb_setup_t* setup = xcb_get_setup(other);
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> mapping(
        xcb_get_keyboard_mapping_reply(other, xcb_get_keyboard_mapping(other, setup->min_keycode, 1),
                                       nullptr),
        &std::free);
    // A mapping request carries this many keysyms for each keycode, so both lists below are this
    // long.
    const std::uint8_t width = mapping->keysyms_per_keycode;
    std::vector<xcb_keysym_t> moved(width, XCB_NO_SYMBOL);
    moved[0] = keysym;
    moved[1] = shifted;
    const std::vector<xcb_keysym_t> cleared(width, XCB_NO_SYMBOL);
    // The new keycode is filled before the old one is emptied, so the keysym is never missing in
    // between. Each request causes its own mapping event.
    xcb_change_keyboard_mapping(other, 1, to, width, moved.data());
    xcb_change_keyboard_mapping(other, 1, from, width, cleared.data());
    std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr)); // a round trip
    xcb_disconnect(other);
}

TEST_F(DesktopHotKeysTest, grabsFollowTheKeyboardMappingWhenAKeyMoves) {
    HotKeyRef ref = 0;
    ASSERT_EQ(hotKeys->registerEventHotKey(keyK, controlShift, {1, 3}, ref), HotKeyStatus::noErr);
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(x11->connection());
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, XK_k);
    ASSERT_NE(codes, nullptr);
    // Copied out because the list is freed next.
    const xcb_keycode_t original = codes[0];
    std::free(codes);
    xcb_key_symbols_free(symbols);

    // Once korvane has read the new mapping (its handler runs before this later subscriber's),
    // the key is held on its new keycode: another client is refused there.
    int mappings = 0;
    auto seen = x11->subscribe(XCB_MAPPING_NOTIFY, [&](const xcb_generic_event_t&) { ++mappings; });
    moveKeysym(XK_k, XK_K, original, 200);
    // Two events, one for each change in moveKeysym: after the first, the old keycode still
    // carries the keysym.
    ASSERT_TRUE(test::waitUntil([&] { return mappings >= 2; }));
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
        xcb_request_check(other,
                          xcb_grab_key_checked(other, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT, 200,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)),
        &std::free);
    // Here an error is the wanted result: null would mean the other client got the key.
    EXPECT_NE(error, nullptr);
    xcb_disconnect(other);
}

} // namespace
} // namespace korvane
