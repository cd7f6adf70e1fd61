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
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>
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
            // Past the frame's border; the client area, since the frame Qt knows may be wrong.
            click(window->geometry().bottomRight() + QPoint(40, 40));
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

// The values of a 32-bit property of `window`; empty when it has none.
std::vector<std::uint32_t> values(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    std::vector<std::uint32_t> found;
    if (reply != nullptr && reply->format == 32) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        found.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return found;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

// Whether the window manager lists `window` among its clients.
bool managed(xcb_window_t window) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto clients = values(c, root, atom(c, "_NET_CLIENT_LIST"));
    xcb_disconnect(c);
    return std::find(clients.begin(), clients.end(), window) != clients.end();
}

// The windows of this process that the window manager lists and that a taskbar or a pager would
// show: those without both skip states.
std::vector<xcb_window_t> windowsTaskbarsList() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t skipTaskbar = atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t skipPager = atom(c, "_NET_WM_STATE_SKIP_PAGER");
    std::vector<xcb_window_t> listed;
    for (const std::uint32_t window : values(c, root, atom(c, "_NET_CLIENT_LIST"))) {
        const auto pid = values(c, window, atom(c, "_NET_WM_PID"));
        const auto states = values(c, window, atom(c, "_NET_WM_STATE"));
        const auto holds = [&](xcb_atom_t state) {
            return std::find(states.begin(), states.end(), state) != states.end();
        };
        if (pid == std::vector<std::uint32_t>{static_cast<std::uint32_t>(getpid())} &&
            !(holds(skipTaskbar) && holds(skipPager))) {
            listed.push_back(window);
        }
    }
    xcb_disconnect(c);
    return listed;
}

// While the popover shows, the window manager lists it (it is a managed window, which takes the
// keyboard for Escape), yet the settings window stays korvane's one window a taskbar or a pager
// shows; opened again after closing (an unmapped window loses its states) too.
TEST_F(InfoTipPopoverX11Test, theOpenPopoverStaysOutOfTaskbarsAndPagers) {
    const std::vector<xcb_window_t> settingsOnly{static_cast<xcb_window_t>(window->winId())};
    for (const char* round : {"first opening", "opened again"}) {
        SCOPED_TRACE(round);
        info->click();
        ASSERT_TRUE(waitUntil([&] { return shownPopover() != nullptr && shownPopover()->isActiveWindow(); }));
        const auto popover = static_cast<xcb_window_t>(shownPopover()->winId());
        EXPECT_EQ(windowsTaskbarsList(), settingsOnly);
        xdotool({"key", "Escape"});
        // Until the window manager has let go of it, which drops its states.
        ASSERT_TRUE(waitUntil([&] { return !managed(popover); }));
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
