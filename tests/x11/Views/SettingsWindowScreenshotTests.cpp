#include "EventLoopWait.hpp"
#include "GrabProbe.hpp"
#include "Screenshots.hpp"
#include "Services/PresetManager.hpp"
#include "TestClient.hpp"
#include "Views/MenuBarPopover.hpp"
#include "Views/QtAltTabOverlayPanel.hpp"
#include "Views/SettingsWindowHarness.hpp"
#include "Views/WindowPreview/AltTabOverlayController.hpp"
#include "Views/WindowPreview/SharedAltTabWindowSource.hpp"
#include "X11Test.hpp"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWindow>
#include <set>
#include <string>

namespace korvane {
namespace {

using test::keyboardIsFree;
using test::SettingsWindowHarness;
using test::waitUntil;

// The settings window on a real X server: one picture per page, kept beside the test program for
// a person to look at, and the shortcut recorder's keyboard grab.
class SettingsWindowX11Test : public test::X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        platform = std::make_unique<DesktopPlatform>();
        harness = std::make_unique<SettingsWindowHarness>(*platform, data.path().toStdString());
        for (const char* name : {"Work", "Studio"}) {
            harness->registry.addDock(DockConfiguration(
                {.name = name,
                 .items = {DockItem(DockItem::Kind::stack("Folder"), std::nullopt, std::nullopt),
                           DockItem(DockItem::Kind::separator(), std::nullopt, std::nullopt)}}));
        }
        harness->registry.addPreset(
            DockPreset({.name = "Coding", .hotkeyModifiers = 0x100 | 0x200, .hotkeyKeyCode = 96}));
        harness->registry.addPreset(DockPreset({.name = "Music", .icon = "music.note"}));
    }
    void TearDown() override {
        window.reset();
        harness.reset();
        platform.reset();
    }

    // Saves the window's picture and checks that it is no blank rectangle.
    void photograph(const char* name) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        const QImage image = window->grab().toImage();
        ASSERT_TRUE(image.save(QCoreApplication::applicationDirPath() + "/" + name));
        test::keepScreenshot(image, name);
        // The sidebar's background differs from the page's, and the page holds text.
        std::set<QRgb> colours;
        for (int y = 0; y < image.height(); y += 4) {
            for (int x = 190; x < image.width(); x += 4) {
                colours.insert(image.pixel(x, y));
            }
        }
        EXPECT_GT(colours.size(), 3u) << name << " draws nothing in its page";
    }
    // The settings window, active, on the second preset's page; `record` is its recorder's button.
    void openPresetRecorder(QPushButton*& record) {
        window = harness->open(SettingsView::Section::presets);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == window->windowHandle(); }));
        window->findChild<QListWidget*>(QStringLiteral("PresetList"))->setCurrentRow(1);
        record = window->findChild<QPushButton*>(QStringLiteral("HotkeyRecord"));
        ASSERT_NE(record, nullptr);
    }
    bool showsText(const QString& text) {
        QCoreApplication::processEvents(); // widgets added to a shown window show on the next turn
        const auto labels = window->findChildren<QLabel*>();
        return std::any_of(labels.begin(), labels.end(), [&](QLabel* label) {
            return label->isVisibleTo(window.get()) && label->text() == text;
        });
    }

    QTemporaryDir data;
    std::unique_ptr<DesktopPlatform> platform;
    std::unique_ptr<SettingsWindowHarness> harness;
    std::unique_ptr<SettingsWindow> window;
};

TEST_F(SettingsWindowX11Test, everyPageDrawsAUsableWindow) {
    window = harness->open(SettingsView::Section::general);
    window->show();
    ASSERT_TRUE(waitUntil([&] { return window->isVisible() && window->windowHandle()->isExposed(); }));
    EXPECT_EQ(window->size(), QSize(720, 500));
    EXPECT_TRUE(showsText(QStringLiteral("Zarvel")));
    photograph("settings-general.png");

    SettingsWindowHarness::selectSection(*window, QStringLiteral("Docks"));
    EXPECT_TRUE(showsText(QStringLiteral("Select a Dock")));
    photograph("settings-docks-empty.png");
    window->findChild<QComboBox*>(QStringLiteral("DockPicker"))->activated(1);
    EXPECT_TRUE(showsText(QStringLiteral("App Folder")));
    EXPECT_TRUE(showsText(QStringLiteral("78%")));
    photograph("settings-docks-editor.png");

    SettingsWindowHarness::selectSection(*window, QStringLiteral("Presets"));
    photograph("settings-presets-empty.png");
    window->findChild<QListWidget*>(QStringLiteral("PresetList"))->setCurrentRow(0);
    EXPECT_TRUE(showsText(QStringLiteral("Super+Shift+F5")));
    photograph("settings-presets-editor.png");

    SettingsWindowHarness::selectSection(*window, QStringLiteral("Hotkeys"));
    EXPECT_TRUE(showsText(QStringLiteral("Super+Shift+F5")));
    EXPECT_TRUE(showsText(QStringLiteral("—")));
    photograph("settings-hotkeys.png");

    SettingsWindowHarness::selectSection(*window, QStringLiteral("Window Snap"));
    EXPECT_TRUE(showsText(QStringLiteral("Window Snap")));
    photograph("settings-windowsnap.png");

    SettingsWindowHarness::selectSection(*window, QStringLiteral("Updates"));
    EXPECT_TRUE(showsText(QStringLiteral("No update address is set.")));
    photograph("settings-updates.png");
}

TEST_F(SettingsWindowX11Test, theRecorderHoldsTheKeyboardWhileRecordingAndTakesTheShortcut) {
    ASSERT_NO_FATAL_FAILURE(requirePrograms({"xdotool"}));
    QPushButton* record = nullptr;
    ASSERT_NO_FATAL_FAILURE(openPresetRecorder(record));
    ASSERT_TRUE(keyboardIsFree());
    record->click();
    EXPECT_FALSE(keyboardIsFree());

    // A bare key is swallowed; Control+Shift+D is recorded and the keyboard is given back.
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "x", "ctrl+shift+d"}), 0);
    ASSERT_TRUE(waitUntil([&] { return record->text() == QStringLiteral("Record"); }));
    EXPECT_TRUE(showsText(QStringLiteral("Ctrl+Shift+D")));
    EXPECT_TRUE(keyboardIsFree());

    // Leaving the page while recording gives the keyboard back as well.
    record->click();
    EXPECT_FALSE(keyboardIsFree());
    SettingsWindowHarness::selectSection(*window, QStringLiteral("General"));
    EXPECT_TRUE(keyboardIsFree());
}

// The recorder hears only keys addressed to korvane: while another window is active, or the
// settings window is minimized or hidden, the keyboard is everyone's; the window active again, the
// recording goes on with the keyboard held.
TEST_F(SettingsWindowX11Test, theRecorderHoldsTheKeyboardOnlyWhileItsWindowIsActive) {
    ASSERT_NO_FATAL_FAILURE(requirePrograms({"xdotool", "xterm"}));
    window = harness->open(SettingsView::Section::presets);
    window->show();
    window->activateWindow();
    const auto settingsActive = [&] {
        return QGuiApplication::focusWindow() == window->windowHandle() &&
               window->windowHandle()->isExposed();
    };
    ASSERT_TRUE(waitUntil(settingsActive));
    window->findChild<QListWidget*>(QStringLiteral("PresetList"))->setCurrentRow(1);
    auto* record = window->findChild<QPushButton*>(QStringLiteral("HotkeyRecord"));
    ASSERT_NE(record, nullptr);
    record->click();
    ASSERT_FALSE(keyboardIsFree());
    const QString settingsId = QString::number(window->winId());

    // A terminal that writes the line typed into it to a file.
    const QString typed = data.filePath(QStringLiteral("typed"));
    auto terminal =
        test::ChildProcess::start({"xterm", "-geometry", "40x6+20+20", "-e", "sh", "-c",
                                   R"(read line; printf %s "$line" > "$0")", typed.toStdString()});
    ASSERT_TRUE(terminal);
    std::string terminalId;
    ASSERT_TRUE(waitUntil([&] {
        terminalId = test::runCommand(
            {"xdotool", "search", "--onlyvisible", "--pid", std::to_string(terminal->pid())});
        return !terminalId.empty();
    }));
    terminalId = terminalId.substr(0, terminalId.find('\n'));

    // The terminal made active from the keyboard side (as a switcher does) has the keyboard as soon
    // as X moves the focus to it: Qt tells of korvane's lost activation only later, and a key typed
    // in between would reach the recorder.
    ASSERT_EQ(QProcess::execute("xdotool", {"windowactivate", "--sync", QString::fromStdString(terminalId)}),
              0);
    ASSERT_TRUE(waitUntil([] { return keyboardIsFree() || QGuiApplication::focusWindow() == nullptr; }));
    EXPECT_TRUE(keyboardIsFree());
    EXPECT_EQ(QGuiApplication::focusWindow(), window->windowHandle())
        << "the keyboard was held until Qt reported the settings window inactive";
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == nullptr; }));
    EXPECT_TRUE(keyboardIsFree());
    // The terminal gets the keys, shifted ones included.
    ASSERT_EQ(QProcess::execute("xdotool", {"type", "--delay", "20", "Hello"}), 0);
    test::screenshotOfScreen(data.path(), QStringLiteral("settings-recorder-terminal-active.png"));
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "Return"}), 0);
    ASSERT_TRUE(waitUntil([&] {
        QFile file(typed);
        return file.open(QIODevice::ReadOnly) && file.readAll() == "Hello";
    })) << "the terminal got what was typed into it";
    EXPECT_EQ(record->text(), QStringLiteral("Press shortcut…"));
    EXPECT_TRUE(showsText(QStringLiteral("None"))) << "no shortcut was made of the terminal's keys";

    // A click in the settings window makes it active again, and the recording takes the next shortcut.
    // The grab follows X's focus, which may reach the window a little after Qt names it active.
    ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", "--window", settingsId, "400", "12", "click", "1"}),
              0);
    ASSERT_TRUE(waitUntil(settingsActive));
    EXPECT_TRUE(waitUntil([] { return !keyboardIsFree(); }));
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "ctrl+shift+d"}), 0);
    ASSERT_TRUE(waitUntil([&] { return record->text() == QStringLiteral("Record"); }));
    EXPECT_TRUE(showsText(QStringLiteral("Ctrl+Shift+D")));
    EXPECT_TRUE(keyboardIsFree());

    // Minimized or hidden, the window holds nothing; active again, it holds the keyboard again.
    record->click();
    ASSERT_FALSE(keyboardIsFree());
    ASSERT_EQ(QProcess::execute("xdotool", {"windowminimize", settingsId}), 0);
    ASSERT_TRUE(waitUntil([&] { return window->isMinimized(); }));
    EXPECT_TRUE(keyboardIsFree()) << "minimized";
    ASSERT_EQ(QProcess::execute("xdotool", {"windowactivate", settingsId}), 0);
    ASSERT_TRUE(waitUntil(settingsActive));
    EXPECT_TRUE(waitUntil([] { return !keyboardIsFree(); })) << "active again after being minimized";
    window->hide();
    EXPECT_TRUE(keyboardIsFree()) << "hidden";
    ASSERT_TRUE(waitUntil([&] { return !window->windowHandle()->isExposed(); }));
    window->show();
    window->activateWindow();
    ASSERT_TRUE(waitUntil(settingsActive));
    EXPECT_TRUE(waitUntil([] { return !keyboardIsFree(); })) << "shown again";
    record->click();
    EXPECT_TRUE(keyboardIsFree());
}

// The window switcher watches Alt+Tab in korvane's own windows too, and the recorder's grab brings
// the chord to korvane instead of the window manager. While recording, the recorder comes first:
// Alt+Tab is recorded as Option with Tab, and no switcher opens.
TEST_F(SettingsWindowX11Test, whileRecordingAltTabIsRecordedAndOpensNoSwitcher) {
    ASSERT_NO_FATAL_FAILURE(requirePrograms({"xdotool"}));
    QtAltTabOverlayPanelFactory panels(platform->x11());
    SharedAltTabWindowSource windows(ScreenCapturePermissionMonitor::shared());
    AltTabOverlayController switcher(platform->accessibility(), platform->eventMonitors(),
                                     platform->screens(), ScreenCapturePermissionMonitor::shared(), panels,
                                     windows);
    switcher.start();
    QPushButton* record = nullptr;
    ASSERT_NO_FATAL_FAILURE(openPresetRecorder(record));
    record->click();
    ASSERT_FALSE(keyboardIsFree());

    ASSERT_EQ(QProcess::execute("xdotool", {"key", "alt+Tab"}), 0);
    EXPECT_TRUE(
        waitUntil([&] { return record->text() == QStringLiteral("Record") || switcher.isVisible(); }));
    EXPECT_FALSE(switcher.isVisible()) << "the switcher opened";
    EXPECT_EQ(record->text(), QStringLiteral("Record"));
    EXPECT_TRUE(showsText(QStringLiteral("Alt+Key 48")));
    EXPECT_TRUE(keyboardIsFree());
    photograph("settings-recorded-alt-tab.png");
    switcher.dismiss();
    switcher.stop();
}

// While recording, every key addressed to korvane is the recorder's, in whichever of its windows
// is active: the tray popover opened meanwhile holds the keyboard, and its own shortcuts (Quit,
// Settings) are recorded like any other chord instead of acting.
TEST_F(SettingsWindowX11Test, whileRecordingTheTrayPopoversShortcutsAreRecordedInsteadOfActing) {
    ASSERT_NO_FATAL_FAILURE(requirePrograms({"xdotool"}));
    HotkeyEngine hotkeys(platform->hotKeys(), platform->scheduler());
    PresetManager presets(harness->registry, hotkeys, platform->workspace(), platform->scheduler());
    int settingsOpened = 0;
    int quits = 0;
    auto view = std::make_shared<MenuBarView>(
        harness->registry, presets, [&] { ++settingsOpened; }, [&] { ++quits; });
    QPushButton* record = nullptr;
    ASSERT_NO_FATAL_FAILURE(openPresetRecorder(record));

    const struct {
        const char* chord;
        const char* recorded;
    } chords[] = {{"ctrl+q", "Ctrl+Q"}, {"ctrl+comma", nullptr}};
    for (const auto& [chord, recorded] : chords) {
        SCOPED_TRACE(chord);
        record->click();
        ASSERT_EQ(record->text(), QStringLiteral("Press shortcut…"));
        QPointer<MenuBarPopover> popover = new MenuBarPopover(view, nullptr);
        popover->showAnchored(std::nullopt);
        ASSERT_TRUE(waitUntil([&] {
            return QGuiApplication::focusWindow() == popover->windowHandle() && !keyboardIsFree();
        })) << "the popover is active and holds the keyboard";
        ASSERT_EQ(QProcess::execute("xdotool", {"key", chord}), 0);
        EXPECT_TRUE(waitUntil([&] { return record->text() == QStringLiteral("Record"); }));
        if (recorded != nullptr) {
            EXPECT_TRUE(showsText(QString::fromUtf8(recorded)));
        }
        EXPECT_EQ(quits, 0);
        EXPECT_EQ(settingsOpened, 0);
        delete popover.data();
        window->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == window->windowHandle(); }));
    }
}

} // namespace
} // namespace korvane
