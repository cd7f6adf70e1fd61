#include "EventLoopWait.hpp"
#include "GrabProbe.hpp"
#include "Screenshots.hpp"
#include "Views/SettingsWindowHarness.hpp"
#include "X11Test.hpp"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWindow>
#include <set>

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
    EXPECT_TRUE(showsText(QStringLiteral("⌘⇧F5")));
    photograph("settings-presets-editor.png");

    SettingsWindowHarness::selectSection(*window, QStringLiteral("Hotkeys"));
    EXPECT_TRUE(showsText(QStringLiteral("⌘⇧F5")));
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
    window = harness->open(SettingsView::Section::presets);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == window->windowHandle(); }));
    window->findChild<QListWidget*>(QStringLiteral("PresetList"))->setCurrentRow(1);
    auto* record = window->findChild<QPushButton*>(QStringLiteral("HotkeyRecord"));
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(keyboardIsFree());
    record->click();
    EXPECT_FALSE(keyboardIsFree());

    // A bare key is swallowed; Control+Shift+D is recorded and the keyboard is given back.
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "x", "ctrl+shift+d"}), 0);
    ASSERT_TRUE(waitUntil([&] { return record->text() == QStringLiteral("Record"); }));
    EXPECT_TRUE(showsText(QStringLiteral("⌃⇧D")));
    EXPECT_TRUE(keyboardIsFree());

    // Leaving the page while recording gives the keyboard back as well.
    record->click();
    EXPECT_FALSE(keyboardIsFree());
    SettingsWindowHarness::selectSection(*window, QStringLiteral("General"));
    EXPECT_TRUE(keyboardIsFree());
}

} // namespace
} // namespace korvane
