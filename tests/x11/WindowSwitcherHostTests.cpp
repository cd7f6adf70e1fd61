#include "Compositor.hpp"
#include "EventLoopWait.hpp"
#include "GrabProbe.hpp"
#include "HostFixture.hpp"
#include "KnownColours.hpp"
#include "Screenshots.hpp"
#include "Services/ScreenCapturePermissionMonitor.hpp"
#include "TestClient.hpp"
#include "Views/QtAltTabOverlayPanel.hpp"
#include "Views/WindowPreview/AltTabOverlayController.hpp"
#include "Views/WindowPreview/SharedAltTabWindowSource.hpp"
#include "X11/X11Connection.hpp"

#include <QAccessible>
#include <QProcess>
#include <QRegularExpression>
#include <X11/keysym.h>
#include <fstream>
#include <sstream>
#include <xcb/xcb_keysyms.h>

namespace korvane {
namespace {

using test::ChildProcess;
using test::waitUntil;

// The window manager's check window, which changes when another window manager takes over.
std::string supportingWindow() {
    return test::runCommand({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
}

class WindowSwitcherHostTest : public test::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(requirePrograms({"xterm", "xdotool", "xprop", "import"}));
    }

    // openbox binds Alt+Tab, Alt+Shift+Tab and Control+Alt+Tab itself by default; many window
    // managers do. This replaces it with one whose configuration leaves those chords free.
    void useWindowManagerWithoutAltTab() {
        std::ifstream in(stockOpenboxConfig);
        std::stringstream text;
        text << in.rdbuf();
        QString config = QString::fromStdString(text.str());
        config.remove(QRegularExpression(R"(<keybind key="[^"]*Tab">.*?</keybind>)",
                                         QRegularExpression::DotMatchesEverythingOption));
        ASSERT_FALSE(config.isEmpty());
        const QString file = home.filePath("rc.xml");
        std::ofstream(file.toStdString()) << config.toStdString();
        ASSERT_NO_FATAL_FAILURE(useWindowManager(file.toStdString()));
    }

    // Replaces the window manager with openbox running `config`.
    void useWindowManager(const std::string& config) {
        const std::string before = supportingWindow();
        // openbox needs the system's data folders for its theme, which this test's environment hides.
        windowManager = ChildProcess::start({"env", "XDG_DATA_DIRS=/usr/local/share:/usr/share", "openbox",
                                             "--replace", "--config-file", config});
        ASSERT_TRUE(windowManager.has_value());
        ASSERT_TRUE(waitUntil([&] {
            const std::string now = supportingWindow();
            return now != before && now.find("window id") != std::string::npos;
        }));
        ASSERT_TRUE(test::waitUntilManaging(test::currentXSession()->display(), std::chrono::seconds(30)));
    }

    static constexpr const char* stockOpenboxConfig = "/etc/xdg/openbox/rc.xml";

    struct Terminal {
        // nullptr: the title xterm gives itself, "xterm".
        const char* title;
        const char* background;
    };

    void startTerminals(const std::vector<Terminal>& wanted = {
                            {"alpha", "white"}, {"beta", "white"}, {"gamma", "white"}}) {
        writeEntry("xterm", "Name=XTerm\nExec=xterm\nStartupWMClass=XTerm\n");
        startHost();
        for (const Terminal& terminal : wanted) {
            std::vector<std::string> argv{"xterm", "-bg", terminal.background, "-geometry", "60x15"};
            if (terminal.title != nullptr) {
                argv.insert(argv.end(), {"-title", terminal.title});
            }
            terminals.push_back(*ChildProcess::start(argv));
        }
        ASSERT_TRUE(waitUntil([&] {
            AXValue windows;
            int count = 0;
            for (const auto& terminal : terminals) {
                if (host->accessibility().copyAttributeValue(
                        host->accessibility().createApplication(terminal.pid()), "AXWindows", windows) ==
                    AXErrorCode::success) {
                    count += static_cast<int>(windows.get<AXValueArray>()->size());
                }
            }
            return count == static_cast<int>(wanted.size());
        }));
    }

    void makeController() {
        panels = std::make_unique<QtAltTabOverlayPanelFactory>(host->x11());
        // The application's own source: the shared window list and thumbnail cache.
        windows = std::make_unique<SharedAltTabWindowSource>(ScreenCapturePermissionMonitor::shared());
        controller = std::make_unique<AltTabOverlayController>(
            host->accessibility(), host->eventMonitors(), host->screens(),
            ScreenCapturePermissionMonitor::shared(), *panels, *windows);
    }
    QtAltTabOverlayPanel* overlay() const {
        return dynamic_cast<QtAltTabOverlayPanel*>(controller->panel().get());
    }
    static void keys(const QStringList& arguments) { ASSERT_EQ(QProcess::execute("xdotool", arguments), 0); }

    QImage screenshot(const QString& name) { return test::screenshotOfScreen(home.path(), name); }

    std::optional<ChildProcess> windowManager;
    std::vector<ChildProcess> terminals;
    std::unique_ptr<QtAltTabOverlayPanelFactory> panels;
    std::unique_ptr<SharedAltTabWindowSource> windows;
    std::unique_ptr<AltTabOverlayController> controller;
};

TEST_F(WindowSwitcherHostTest, altTabShowsEveryTerminalTabMovesTheSelectionEscapeClosesAndFreesTheKeyboard) {
    useWindowManagerWithoutAltTab();
    startTerminals();
    makeController();
    ASSERT_TRUE(controller->start());

    keys({"keydown", "alt", "key", "Tab"});
    ASSERT_TRUE(waitUntil([&] { return controller->isVisible(); }));
    const auto view = controller->panel()->rootView();
    ASSERT_TRUE(waitUntil([&] { return view->windows().size() == 3; }));
    ASSERT_TRUE(waitUntil([&] { return overlay() && overlay()->holdsKeyboard(); }));
    EXPECT_EQ(view->selectedIndex(), 0u);

    // Alt is still held: further Tabs reach the overlay through its keyboard grab.
    keys({"key", "Tab"});
    ASSERT_TRUE(waitUntil([&] { return view->selectedIndex() == 1; }));
    keys({"key", "shift+Tab"});
    ASSERT_TRUE(waitUntil([&] { return view->selectedIndex() == 0; }));
    keys({"key", "shift+Tab", "keyup", "alt"});
    ASSERT_TRUE(waitUntil([&] { return view->selectedIndex() == 2; }));
    EXPECT_TRUE(controller->isVisible()) << "releasing Alt chooses nothing";

    // Every cell shows its terminal's thumbnail: a black-on-white terminal inside a dark cell.
    ASSERT_NE(overlay(), nullptr) << "the switcher closed";
    const Size panelSize{static_cast<double>(overlay()->width()), static_cast<double>(overlay()->height())};
    ASSERT_TRUE(waitUntil([&] {
        const auto cells = view->layout(panelSize).cells;
        return std::all_of(cells.begin(), cells.end(), [](const auto& cell) {
            return cell.content == AltTabOverlayView::ThumbnailContent::image;
        });
    }));
    overlay()->repaint();
    const QImage shot = screenshot("window-switcher.png");
    ASSERT_FALSE(shot.isNull());
    // Dimmed everywhere, the selected (third) cell's frame drawn in the accent colour.
    const auto layout = view->layout(panelSize);
    ASSERT_EQ(layout.cells.size(), 3u);
    const Rect& area = layout.cells[2].thumbnailArea;
    const QColor edge =
        shot.pixelColor(static_cast<int>(area.origin.x + 1), static_cast<int>(area.origin.y + 50));
    const QColor corner = shot.pixelColor(2, shot.height() - 2);
    EXPECT_NE(edge, corner);
    EXPECT_LT(corner.lightness(), 128);
    for (const auto& cell : layout.cells) {
        const Rect& image = *cell.imageFrame;
        EXPECT_GT(shot.pixelColor(static_cast<int>(image.origin.x + image.size.width / 2),
                                  static_cast<int>(image.origin.y + image.size.height / 2))
                      .lightness(),
                  200)
            << "the terminal's white background shows in cell " << cell.index;
    }

    // Assistive technologies see each cell as a button named by its window and valued by its
    // application, the third one selected.
    QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(overlay());
    ASSERT_NE(panel, nullptr);
    std::vector<QAccessibleInterface*> cells;
    for (int i = 0; i < panel->childCount(); ++i) {
        // The painted cells, not the notice row's real (hidden) button.
        if (QAccessibleInterface* child = panel->child(i);
            child->role() == QAccessible::Button && child->object() == nullptr) {
            cells.push_back(child);
        }
    }
    ASSERT_EQ(cells.size(), 3u);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const SystemWindow& window = view->windows()[i];
        EXPECT_EQ(cells[i]->text(QAccessible::Name).toStdString(), window.displayTitle());
        EXPECT_EQ(cells[i]->text(QAccessible::Value).toStdString(), window.ownerName);
        EXPECT_TRUE(cells[i]->state().selectable);
        EXPECT_EQ(cells[i]->state().selected, i == 2) << i;
    }

    keys({"key", "Escape"});
    ASSERT_TRUE(waitUntil([&] { return !controller->isVisible(); }));
    EXPECT_EQ(controller->panel(), nullptr);

    // The keyboard is free again: another client can take it at once.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    auto* reply = xcb_grab_keyboard_reply(
        other, xcb_grab_keyboard(other, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->status, XCB_GRAB_STATUS_SUCCESS);
    std::free(reply);
    xcb_disconnect(other);
}

// A terminal at the title xterm gives itself, "xterm" like its application's name (XTerm), is one
// of the windows to switch to.
TEST_F(WindowSwitcherHostTest, aTerminalTitledLikeItsApplicationIsAmongTheWindows) {
    useWindowManagerWithoutAltTab();
    startTerminals({{"alpha", "white"}, {nullptr, "white"}});
    makeController();
    ASSERT_TRUE(controller->start());
    keys({"key", "alt+Tab"});
    ASSERT_TRUE(waitUntil([&] { return controller->isVisible(); }));
    const auto view = controller->panel()->rootView();
    const auto titled = [&](const std::string& title) {
        const auto& windows = view->windows();
        return std::any_of(windows.begin(), windows.end(),
                           [&](const SystemWindow& window) { return window.title == title; });
    };
    EXPECT_TRUE(waitUntil([&] { return titled("alpha") && titled("xterm"); }));
    controller->dismiss();
}

TEST_F(WindowSwitcherHostTest, aBackgroundClickClosesTheOverlayAndReleasesTheKeyboard) {
    useWindowManagerWithoutAltTab();
    startTerminals();
    makeController();
    ASSERT_TRUE(controller->start());
    keys({"key", "alt+Tab"});
    ASSERT_TRUE(
        waitUntil([&] { return controller->isVisible() && overlay() && overlay()->holdsKeyboard(); }));
    keys({"mousemove", "3", "3", "click", "1"});
    ASSERT_TRUE(waitUntil([&] { return !controller->isVisible(); }));
    // A key typed now goes to a terminal again, not to the gone overlay: the next Alt+Tab opens anew.
    keys({"key", "alt+Tab"});
    ASSERT_TRUE(waitUntil([&] { return controller->isVisible(); }));
    controller->dismiss();
}

TEST_F(WindowSwitcherHostTest, theChordsTheWindowManagerHoldsAreLoggedAndTheOthersOpenTheSwitcher) {
    ASSERT_NO_FATAL_FAILURE(useWindowManager(stockOpenboxConfig));
    startTerminals();
    makeController();
    // The log goes back to the host's when the test ends, also when it ends early.
    struct Recorder : LogSink {
        explicit Recorder(LogSink& host) : host(host) { Logger::setSink(this); }
        ~Recorder() override { Logger::setSink(&host); }
        void write(const LogRecord& record) override { messages.push_back(record.message); }
        LogSink& host;
        std::vector<std::string> messages;
    } recorder(host->logSink());
    const bool global = controller->start();
    EXPECT_TRUE(global);
    EXPECT_TRUE(controller->isMonitoringGlobally());
    EXPECT_NE(std::find(recorder.messages.begin(), recorder.messages.end(),
                        "The global key monitor cannot watch Alt+Tab, Alt+Shift+Tab, Alt+Ctrl+Tab: another "
                        "program holds them or the keyboard lacks the key."),
              recorder.messages.end());

    // Alt+Tab stays the window manager's and never reaches the switcher; Super+Alt+Tab opens it,
    // once, on the first window.
    keys({"key", "alt+Tab"});
    // The window manager's cycle holds the keyboard until it has seen Alt go up, and a chord
    // pressed before it lets go is the window manager's too.
    ASSERT_TRUE(
        test::waitUntilWindowManagerCaughtUp(test::currentXSession()->display(), std::chrono::seconds(30)));
    ASSERT_TRUE(waitUntil([] { return test::keyboardIsFree(); }));
    keys({"key", "super+alt+Tab"});
    ASSERT_TRUE(waitUntil([&] { return controller->isVisible(); }));
    const auto view = controller->panel()->rootView();
    EXPECT_EQ(view->selectedIndex(), 0u);
    EXPECT_EQ(std::count(recorder.messages.begin(), recorder.messages.end(), "AltTab overlay presented."), 1);
    // While the switcher is open it holds the keyboard: Alt+Tab reaches it and moves the selection.
    ASSERT_TRUE(
        waitUntil([&] { return overlay() && overlay()->holdsKeyboard() && view->windows().size() == 3; }));
    keys({"key", "alt+Tab"});
    ASSERT_TRUE(waitUntil([&] { return view->selectedIndex() == 1; }));
    keys({"key", "Escape"});
    ASSERT_TRUE(waitUntil([&] { return !controller->isVisible(); }));
    controller->stop();
}

// An opaque window's image shows in its own colours whether or not a compositing manager blends
// the switcher's translucent window.
class WindowSwitcherColourTest : public WindowSwitcherHostTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WindowSwitcherColourTest, theCellsShowOpaqueWindowsInTheirOwnColours) {
    std::optional<ChildProcess> compositor;
    if (GetParam()) {
        std::string whyNot;
        compositor = test::startCompositor(whyNot);
        ASSERT_TRUE(compositor) << whyNot;
    }
    useWindowManagerWithoutAltTab();
    std::vector<Terminal> wanted;
    for (const auto& colour : test::knownColours) {
        wanted.push_back({colour.name, colour.name});
    }
    startTerminals(wanted);
    makeController();
    ASSERT_TRUE(controller->start());
    keys({"key", "alt+Tab"});
    ASSERT_TRUE(waitUntil([&] { return controller->isVisible(); }));
    const auto view = controller->panel()->rootView();
    ASSERT_NE(overlay(), nullptr) << "the switcher closed";
    const Size panelSize{static_cast<double>(overlay()->width()), static_cast<double>(overlay()->height())};
    ASSERT_TRUE(waitUntil([&] {
        const auto cells = view->layout(panelSize).cells;
        return cells.size() == 2 && std::all_of(cells.begin(), cells.end(), [](const auto& cell) {
                   return cell.content == AltTabOverlayView::ThumbnailContent::image;
               });
    }));
    EXPECT_EQ(overlay()->isTranslucent(), GetParam());

    // The middle of each cell's image, away from the terminal's cursor; the switcher's order decides
    // which cell shows which terminal.
    const auto cells = view->layout(panelSize).cells;
    std::string missing;
    EXPECT_TRUE(waitUntil(
        [&] {
            if (!overlay()) {
                return false;
            }
            overlay()->repaint();
            const QImage shot = screenshot(GetParam() ? "switcher-composited.png" : "switcher.png");
            std::vector<QRgb> seen;
            for (std::size_t i = 0; i < cells.size() && !shot.isNull(); ++i) {
                const Rect& image = *cells[i].imageFrame;
                seen.push_back(shot.pixel(static_cast<int>(image.origin.x + image.size.width / 2),
                                          static_cast<int>(image.origin.y + image.size.height / 2)));
            }
            missing = test::knownColoursMissing(seen);
            return missing.empty();
        },
        std::chrono::seconds(30)))
        << "the cells' thumbnails: " << missing;
    controller->dismiss();
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowSwitcherColourTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "composited" : "notComposited"; });

} // namespace
TEST_F(WindowSwitcherHostTest, altTabOpensWithCommandControlAndShiftHeldToo) {
    useWindowManagerWithoutAltTab();
    startTerminals();
    makeController();
    ASSERT_TRUE(controller->start());
    for (const char* chord : {"ctrl+alt+Tab", "super+alt+Tab", "ctrl+super+shift+alt+Tab"}) {
        keys({"key", chord});
        ASSERT_TRUE(waitUntil([&] { return controller->isVisible(); })) << chord;
        keys({"key", "Escape"});
        ASSERT_TRUE(waitUntil([&] { return !controller->isVisible(); })) << chord;
    }
}

} // namespace korvane
