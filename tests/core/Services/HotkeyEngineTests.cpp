/*
 * Tests how an engine registers key combinations, matches a press to its callback and runs it. A
 * press enters through the simulated hot key service, which hands an event to the handler that the
 * engine installed. The engine answers with a status at once and leaves the callback to the
 * scheduler, so a test must run the loop before it reads `fired`. The fixture's press does both;
 * calling the service directly leaves the callback waiting.
 */
#include "Services/HotkeyEngine.hpp"
#include "SimulatedMac.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

constexpr std::uint32_t keyP = 35;
constexpr std::uint32_t keyW = 13;
constexpr std::uint32_t command = 0x100;
constexpr std::uint32_t commandOption = 0x100 | 0x800;

class HotkeyEngineTest : public ::testing::Test {
protected:
    SimulatedMac mac;
    SimHotKeys& keys = mac.hotKeys();
    HotkeyEngine engine{keys, mac.scheduler()};
    std::vector<std::string> fired;

    std::function<void()> record(std::string name) {
        // The name is captured by value, since the callback runs long after record has returned.
        return [this, name] { fired.push_back(name); };
    }
    std::int32_t press(std::uint32_t key, std::uint32_t modifiers) {
        const std::int32_t status = keys.press(key, modifiers);
        mac.loop().runPending();
        return status;
    }
};

} // namespace

TEST_F(HotkeyEngineTest, PressesRunTheCallbackOnALaterTurn) {
    const Uuid work = Uuid::random();
    ASSERT_TRUE(engine.registerHotKey(work, keyP, commandOption, record("work")));
    EXPECT_EQ(keys.registrations().begin()->second.id, (EventHotKeyId{0x5152564E, 1})); // "QRVN", 1
    EXPECT_EQ(keys.press(keyP, commandOption), HotKeyStatus::noErr);
    EXPECT_TRUE(fired.empty());
    mac.loop().runPending();
    EXPECT_EQ(fired, std::vector<std::string>{"work"});
    EXPECT_TRUE(mac.log().contains("Hotkey registered for " + work.uuidString() + ".", "preset"));
    EXPECT_EQ(press(keyW, command), HotKeyStatus::eventNotHandledErr);
    EXPECT_EQ(keys.deliver(nullptr), HotKeyStatus::eventNotHandledErr);
    const HotKeyEvent withoutId{};
    // An event that is missing or has no hot key id is passed on as not handled, so that others
    // may still take it.
    EXPECT_EQ(keys.deliver(&withoutId), HotKeyStatus::eventNotHandledErr);
}

TEST_F(HotkeyEngineTest, KeyCodeZeroOrNoModifiersIsRefusedAndTheOldBindingStays) {
    const Uuid id = Uuid::random();
    ASSERT_TRUE(engine.registerHotKey(id, keyP, command, record("old")));
    // Both refusals are decided from the arguments, before the existing binding is touched.
    EXPECT_FALSE(engine.registerHotKey(id, 0, command, record("a-key")));
    EXPECT_FALSE(engine.registerHotKey(id, keyW, 0, record("bare")));
    press(keyP, command);
    EXPECT_EQ(fired, std::vector<std::string>{"old"});
}

TEST_F(HotkeyEngineTest, ReRegisteringReplacesAndARefusalLeavesNothing) {
    const Uuid id = Uuid::random();
    ASSERT_TRUE(engine.registerHotKey(id, keyP, command, record("first")));
    ASSERT_TRUE(engine.registerHotKey(id, keyW, command, record("second")));
    EXPECT_TRUE(mac.log().contains("Hotkey unregistered for " + id.uuidString() + ".", "preset"));
    press(keyP, command);
    press(keyW, command);
    EXPECT_EQ(fired, std::vector<std::string>{"second"});

    keys.registerStatus = -9878;
    EXPECT_FALSE(engine.registerHotKey(id, keyP, commandOption, record("refused")));
    // The modifiers are logged in decimal: 0x100 | 0x800 is 0x900, which is 2304.
    EXPECT_TRUE(mac.log().contains(
        "Failed to register hotkey (keyCode: 35, modifiers: 2304): OSStatus -9878.", "preset"));
    // Unlike a refused argument, a refusal by the system comes after the old binding was removed,
    // so the id ends up with none.
    EXPECT_FALSE(engine.isRegistered(id));
    EXPECT_TRUE(keys.registrations().empty());
}

TEST_F(HotkeyEngineTest, IdentifiersNeverCollideAfterAnUnregistration) {
    const Uuid a = Uuid::random();
    const Uuid b = Uuid::random();
    const Uuid c = Uuid::random();
    engine.registerHotKey(a, keyP, command, record("a"));
    engine.registerHotKey(b, keyW, command, record("b"));
    engine.unregister(a);
    engine.registerHotKey(c, 1, command, record("c")); // count + 1 would reuse b's number
    // With a gone one binding is left, and 1 + 1 is still b's number. Sharing it would send
    // presses to the wrong callback.
    EXPECT_NE(engine.carbonId(c), engine.carbonId(b));
    press(keyW, command);
    press(1, command);
    EXPECT_EQ(fired, (std::vector<std::string>{"b", "c"}));

    engine.unregisterAll();
    EXPECT_TRUE(keys.registrations().empty());
    engine.registerHotKey(a, keyP, command, record("a"));
    // Clearing everything also starts the numbering again at 1, as no older binding is left to
    // clash with.
    EXPECT_EQ(engine.carbonId(a), 1u);
}

TEST_F(HotkeyEngineTest, UnregisteringAnUnknownIdDoesNothing) {
    engine.unregister(Uuid::random());
    EXPECT_TRUE(mac.log().records().empty());
}

TEST_F(HotkeyEngineTest, ACallbackAlreadyScheduledStillRunsAfterUnregisterAll) {
    engine.registerHotKey(Uuid::random(), keyP, command, record("queued"));
    // Pressed through the service and not the fixture, so the callback is still queued when the
    // bindings go.
    keys.press(keyP, command);
    engine.unregisterAll();
    mac.loop().runPending();
    EXPECT_EQ(fired, std::vector<std::string>{"queued"});
}

TEST_F(HotkeyEngineTest, TheHandlerIsInstalledOnceEvenWhenThatFails) {
    keys.installStatus = -50;
    engine.registerHotKey(Uuid::random(), keyP, command, record("silent"));
    engine.registerHotKey(Uuid::random(), keyW, command, record("silent too"));
    // The second registration does not try again, even though the first installation failed.
    EXPECT_EQ(keys.installCount(), 1);
    EXPECT_EQ(mac.log().count("InstallEventHandler failed: OSStatus -50."), 1u);
    // Without a handler nothing receives the press, whatever was registered.
    EXPECT_EQ(press(keyP, command), HotKeyStatus::eventNotHandledErr);
    EXPECT_TRUE(fired.empty());
}

TEST_F(HotkeyEngineTest, EnginesShareTheDispatchTableAndTheNewestIsShared) {
    HotkeyEngine newer(keys, mac.scheduler());
    EXPECT_EQ(HotkeyEngine::shared(), &newer);
    // Tearing down an engine that is not the shared one must leave the shared pointer alone.
    engine.tearDown();
    EXPECT_EQ(HotkeyEngine::shared(), &newer);
    newer.registerHotKey(Uuid::random(), keyP, command, record("newer"));
    // Presses still have to reach the newer engine after the older one is gone.
    press(keyP, command);
    EXPECT_EQ(fired, std::vector<std::string>{"newer"});
    newer.tearDown();
    EXPECT_EQ(HotkeyEngine::shared(), nullptr);
}
