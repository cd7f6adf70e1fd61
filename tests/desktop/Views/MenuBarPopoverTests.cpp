#include "EventLoopWait.hpp"
#include "Views/ShellViewsHarness.hpp"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

namespace korvane {
namespace {

// The tray popover closes when another window takes the activation it had, not at a change of
// activation that reaches it before it was made active: one from its last showing, read late on a
// busy machine, closed it as it came up again.
TEST(MenuBarPopoverTest, closesWhenItLosesTheActivationItHadOnly) {
    test::ShellViewsHarness shell;
    const auto popover = shell.popover();
    popover->show();
    ASSERT_FALSE(popover->isActiveWindow());
    QEvent late(QEvent::ActivationChange);
    QApplication::sendEvent(popover.get(), &late);
    EXPECT_TRUE(popover->isVisible()) << "closed by a change that came before its activation";

    popover->activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return popover->isActiveWindow(); }));
    QWidget other;
    other.show();
    other.activateWindow();
    EXPECT_TRUE(test::waitUntil([&] { return !popover->isVisible(); }))
        << "another window took the activation";

    // Shown again, it is new to the activation.
    popover->show();
    QApplication::sendEvent(popover.get(), &late);
    EXPECT_TRUE(popover->isVisible());
}

// A preset's shortcut names its keys as this desktop's keyboards label them, in the popover as on
// the settings pages: Super, Alt, Ctrl and Shift, each joined to the next key with "+".
TEST(MenuBarPopoverTest, showsAPresetsShortcutWithTheKeysNamedAsOnThisDesktop) {
    test::ShellViewsHarness shell;
    shell.registry.addPreset(DockPreset({.name = "Focus", .hotkeyModifiers = 0x100, .hotkeyKeyCode = 96}));
    shell.registry.addPreset(
        DockPreset({.name = "Every key", .hotkeyModifiers = 0x1B00, .hotkeyKeyCode = 0x2D}));
    const auto popover = shell.popover();
    popover->show();
    EXPECT_NE(test::withText<QLabel>(*popover, QStringLiteral("Super+F5")), nullptr);
    EXPECT_NE(test::withText<QLabel>(*popover, QStringLiteral("Super+Alt+Ctrl+Shift+N")), nullptr);
    EXPECT_EQ(test::withText<QLabel>(*popover, QStringLiteral("⌘F5")), nullptr);
}

} // namespace
} // namespace korvane
