/*
 * Sends Qt events to a window and checks what the monitors see and what still reaches the window.
 * A monitor runs ahead of the window and gets the event translated into the key codes and modifier
 * flags of MonitoredEvent. A local monitor passes the event on by returning it and consumes it by
 * returning nullopt, whereas a swallowing monitor has no such choice. sendEvent delivers before it
 * returns, so the counts can be checked right after it. Both constructor arguments are null
 * throughout, which is enough for local monitors but not for global ones.
 */
#include "Platform/DesktopEventMonitors.hpp"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>
#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace korvane {
namespace {

// A window that counts the key presses that reach it.
class CountingWindow : public QWindow {
public:
    int keyPresses = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keyPresses; }
};

TEST(DesktopEventMonitors, localMonitorsSeeTheirKindsInOrderAndMayConsumeThem) {
    DesktopEventMonitors monitors(nullptr, nullptr);
    CountingWindow window;
    std::vector<MonitoredEvent> keys;
    std::vector<MonitoredEvent> mouse;
    // The mask decides which kinds reach the callback. Modifier keys have a kind of their own,
    // flagsChanged, so keyDown alone would miss Shift.
    const auto keyMonitor =
        monitors.addLocalMonitor(eventMask(EventType::keyDown) | eventMask(EventType::flagsChanged),
                                 [&](const MonitoredEvent& event) -> std::optional<MonitoredEvent> {
                                     keys.push_back(event);
                                     if (event.keyCode == 48) {
                                         return std::nullopt; // Tab is the monitor's
                                     }
                                     return event;
                                 });
    const auto mouseMonitor = monitors.addLocalMonitor(
        eventMask(EventType::leftMouseDown) | eventMask(EventType::leftMouseDragged) |
            eventMask(EventType::leftMouseUp),
        [&](const MonitoredEvent& event) -> std::optional<MonitoredEvent> {
            mouse.push_back(event);
            return event;
        });

    // The last three arguments are the native scan code, key symbol and modifier state. Scan code
    // 23 must come out as key code 48, and 38, the A key below, as 0.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::AltModifier, 23, XK_Tab, 0x8);
    QCoreApplication::sendEvent(&window, &tab);
    // Qt's own modifiers have no Caps Lock, so it can be read only from the native state, where X
    // uses bit 0x2.
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 38, XK_a, 0x2); // Caps Lock on
    QCoreApplication::sendEvent(&window, &a);
    // The state before the press, as X reports it; the event reads as the state after.
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier, 50, XK_Shift_L, 0);
    QCoreApplication::sendEvent(&window, &shift);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, 38, XK_a, 0);
    QCoreApplication::sendEvent(&window, &release); // key-up is not watched

    // Four key events were sent; the release is missing because its kind is not in the mask.
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].type, EventType::keyDown);
    EXPECT_EQ(keys[0].keyCode, 48);
    EXPECT_EQ(keys[0].modifierFlags, EventModifierFlag::option);
    EXPECT_EQ(keys[0].windowNumber, window.winId());
    EXPECT_EQ(keys[1].keyCode, 0x00);
    EXPECT_EQ(keys[1].modifierFlags, EventModifierFlag::capsLock);
    EXPECT_EQ(keys[2].type, EventType::flagsChanged);
    EXPECT_EQ(keys[2].modifierFlags, EventModifierFlag::shift);
    EXPECT_EQ(window.keyPresses, 2); // the consumed Tab never reached the window

    const QPointF at(10, 10);
    QMouseEvent down(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // A move is a drag only while a button is held. Qt reports the held buttons in the second
    // button argument, and that is all that tells drag from hover.
    QMouseEvent drag(QEvent::MouseMove, at, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent hover(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QMouseEvent up(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::MetaModifier);
    for (QMouseEvent* event : {&down, &drag, &hover, &up}) {
        QCoreApplication::sendEvent(&window, event);
    }
    // Of the four events, hover is left out, since a move without a button matches none of the
    // three kinds.
    ASSERT_EQ(mouse.size(), 3u);
    EXPECT_EQ(mouse[0].type, EventType::leftMouseDown);
    EXPECT_EQ(mouse[1].type, EventType::leftMouseDragged);
    EXPECT_EQ(mouse[2].type, EventType::leftMouseUp);
    // Qt's Meta reads as command, just as Alt reads as option above.
    EXPECT_EQ(mouse[2].modifierFlags, EventModifierFlag::command);

    monitors.removeMonitor(keyMonitor);
    monitors.removeMonitor(mouseMonitor);
    QCoreApplication::sendEvent(&window, &tab);
    EXPECT_EQ(keys.size(), 3u);
    // The two presses from before plus Tab, which gets through now that its monitor is gone.
    EXPECT_EQ(window.keyPresses, 3);
}

// The window switcher watches Option+Tab from the start; a recorder started later still gets the
// chord first, records it and consumes it, so the switcher never sees it. Once the recorder is
// done, the switcher has the chord again.
TEST(DesktopEventMonitors, aRecorderSeesEveryKeyBeforeTheMonitorsInstalledAheadOfIt) {
    DesktopEventMonitors monitors(nullptr, nullptr);
    CountingWindow window;
    int switcherSaw = 0;
    const auto switcher = monitors.addLocalMonitor(
        eventMask(EventType::keyDown), [&](const MonitoredEvent& event) -> std::optional<MonitoredEvent> {
            // Tests the Option bit alone, so the chord also counts with further modifiers held.
            if (event.keyCode == 48 && (event.modifierFlags & EventModifierFlag::option) != 0) {
                ++switcherSaw;
                return std::nullopt;
            }
            return event;
        });
    std::vector<LocalKeyEvent> recorded;
    // The callback returns nothing, so it cannot let a key through, and it receives a
    // LocalKeyEvent where the switcher gets a MonitoredEvent.
    const auto recorder =
        monitors.addSwallowingMonitor([&](const LocalKeyEvent& key) { recorded.push_back(key); });
    // The handle can be empty, so it is checked before it is dereferenced for removal below.
    ASSERT_TRUE(recorder);

    QKeyEvent altTab(QEvent::KeyPress, Qt::Key_Tab, Qt::AltModifier, 23, XK_Tab, 0x8);
    QCoreApplication::sendEvent(&window, &altTab);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].type, LocalKeyEvent::Type::keyDown);
    EXPECT_EQ(recorded[0].keyCode, 48);
    EXPECT_EQ(recorded[0].modifierFlags, KeyEventFlags::option);
    EXPECT_EQ(switcherSaw, 0);
    EXPECT_EQ(window.keyPresses, 0);

    monitors.removeMonitor(*recorder);
    // The same chord now reaches the switcher, which consumes it in turn; the recorder's list must
    // stay at one.
    QCoreApplication::sendEvent(&window, &altTab);
    EXPECT_EQ(switcherSaw, 1);
    EXPECT_EQ(recorded.size(), 1u);
    monitors.removeMonitor(switcher);
}

// The chord asked for is Option with key code 48. The refusal shows in the return value, so a
// caller learns at once that the chord will not be watched.
TEST(DesktopEventMonitors, withoutAnXServerGlobalMonitorsAreRefused) {
    DesktopEventMonitors monitors(nullptr, nullptr);
    EXPECT_EQ(monitors.addGlobalMonitor({{48, EventModifierFlag::option}}, [](const MonitoredEvent&) {}),
              std::nullopt);
}

} // namespace
} // namespace korvane
