#include "EventLoopWait.hpp"
#include "GrabProbe.hpp"
#include "Screenshots.hpp"
#include "Views/Settings/DockBehaviorCard.hpp"
#include "Views/SettingsWindowHarness.hpp"
#include "Views/ShellViewsHarness.hpp"
#include "X11Test.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWindow>
#include <cstdlib>
#include <xcb/xcb.h>

namespace korvane {
namespace {

using test::SettingsWindowHarness;
using test::waitUntil;

// The dock editor's help buttons on a real X server, driven by real clicks and keys: the popover
// opens and closes each way a person closes it, and leaves the desktop's keyboard and pointer to
// everyone else.
class InfoTipPopoverX11Test : public test::X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        ASSERT_NO_FATAL_FAILURE(requirePrograms({"xdotool"}));
        platform = std::make_unique<DesktopPlatform>();
        harness = std::make_unique<SettingsWindowHarness>(*platform, data.path().toStdString());
        harness->registry.addDock(DockConfiguration({.name = "Work"}));
        window = harness->open(SettingsView::Section::docks);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == window->windowHandle(); }));
        window->findChild<QComboBox*>(QStringLiteral("DockPicker"))->activated(0);
        QCoreApplication::processEvents();
        allSpaces = window->findChild<QCheckBox*>(QString::fromUtf8(DockBehaviorCard::allSpacesTitle.data()));
        ASSERT_NE(allSpaces, nullptr);
        window->findChild<QScrollArea*>(QStringLiteral("DockEditorCards"))->ensureWidgetVisible(allSpaces);
        // The help button of the same row.
        for (auto* button : window->findChildren<QToolButton*>()) {
            if (button->accessibleName() == QStringLiteral("More info") &&
                button->toolTip() == QString::fromUtf8(DockBehaviorCard::allSpacesHelp.data())) {
                info = button;
            }
        }
        ASSERT_NE(info, nullptr);
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        window.reset();
        harness.reset();
        platform.reset();
    }

    // The help popover while it shows: korvane's one other window on screen (Qt's own tooltip
    // aside, which the pointer resting on the button may bring up).
    QWidget* shownPopover() const {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget != window.get() && widget->isVisible() && widget->windowType() != Qt::ToolTip &&
                widget->windowType() != Qt::Desktop) {
                return widget;
            }
        }
        return nullptr;
    }

    // Where the server has `widget`'s centre on the screen: Qt learns of the window manager's
    // placement of the window only later.
    QPoint onScreen(const QWidget& widget) const {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, static_cast<xcb_window_t>(window->winId()), root, 0, 0), nullptr);
        const QPoint at = origin != nullptr ? QPoint(origin->dst_x, origin->dst_y) : QPoint();
        std::free(origin);
        xcb_disconnect(c);
        return at + widget.mapTo(window.get(), widget.rect().center());
    }

    static void xdotool(const QStringList& arguments) {
        ASSERT_EQ(QProcess::execute("xdotool", arguments), 0);
    }

    void click(QPoint at) {
        xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    }

    QTemporaryDir data;
    std::unique_ptr<DesktopPlatform> platform;
    std::unique_ptr<SettingsWindowHarness> harness;
    std::unique_ptr<SettingsWindow> window;
    QCheckBox* allSpaces = nullptr;
    QToolButton* info = nullptr;
};

TEST_F(InfoTipPopoverX11Test, thePopoverClosesEachWayAndLeavesTheKeyboardAndPointerToOthers) {
    enum class Way { escape, buttonAgain, clickInTheWindow, clickOutside };
    const std::pair<Way, const char*> ways[] = {{Way::escape, "Escape"},
                                                {Way::buttonAgain, "the button again"},
                                                {Way::clickInTheWindow, "a click elsewhere in the window"},
                                                {Way::clickOutside, "a click outside the window"}};
    for (const auto& [way, name] : ways) {
        SCOPED_TRACE(name);
        click(onScreen(*info));
        ASSERT_TRUE(waitUntil([&] { return shownPopover() != nullptr; })) << "the button opens the popover";
        // The label that shows the text: the popover's own, or the popover itself.
        auto* label = shownPopover()->findChild<QLabel*>();
        label = label != nullptr ? label : qobject_cast<QLabel*>(shownPopover());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), info->toolTip()) << "the button's help text";
        EXPECT_TRUE(test::keyboardIsFree()) << "the open popover holds the keyboard";
        EXPECT_TRUE(test::pointerIsFree()) << "the open popover holds the pointer";

        switch (way) {
        case Way::escape:
            xdotool({"key", "Escape"});
            break;
        case Way::buttonAgain:
            click(onScreen(*info));
            break;
        case Way::clickInTheWindow:
            // The page's title, which does nothing when clicked.
            click(onScreen(*window->findChild<QLabel*>(QStringLiteral("SettingsPageTitle"))));
            break;
        case Way::clickOutside:
            click(window->frameGeometry().bottomRight() + QPoint(40, 40));
            break;
        }
        ASSERT_TRUE(waitUntil([&] { return shownPopover() == nullptr; })) << "the popover stays open";
        EXPECT_TRUE(test::keyboardIsFree());
        EXPECT_TRUE(test::pointerIsFree());

        // The next click reaches the page.
        const bool before = allSpaces->isChecked();
        click(onScreen(*allSpaces));
        EXPECT_TRUE(waitUntil([&] { return allSpaces->isChecked() != before; }))
            << "the switch takes the click";
    }
}

TEST_F(InfoTipPopoverX11Test, thePopoverShowsTheHelpBelowItsButtonInLightAndDark) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const test::ScopedPalette palette(dark);
        info->click();
        ASSERT_TRUE(waitUntil([&] { return shownPopover() != nullptr && shownPopover()->isActiveWindow(); }));
        QWidget* popover = shownPopover();
        EXPECT_GT(popover->geometry().top(), info->mapToGlobal(QPoint(0, info->height() / 2)).y())
            << "below the button";
        // The text wraps within the popover's width, past its padding.
        EXPECT_LE(popover->width(), 260 + 2 * 12 + 4);
        const QImage shot = test::screenshotOfScreenShowing(data.path(),
                                                            dark ? QStringLiteral("info-tip-popover-dark.png")
                                                                 : QStringLiteral("info-tip-popover.png"),
                                                            [](const QImage&) { return true; });
        ASSERT_FALSE(shot.isNull());
        xdotool({"key", "Escape"});
        ASSERT_TRUE(waitUntil([&] { return shownPopover() == nullptr; }));
    }
}

} // namespace
} // namespace korvane
