#include "EventLoopWait.hpp"
#include "Platform/DesktopPlatform.hpp"
#include "Platform/ScreenSpace.hpp"
#include "Services/AccessibilityPermissionMonitor.hpp"
#include "Services/DockRegistry.hpp"
#include "Services/PresetManager.hpp"
#include "Views/MenuBarPopover.hpp"
#include "Views/OnboardingWindow.hpp"
#include "Views/QtShellHost.hpp"
#include "X11Test.hpp"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTemporaryDir>

namespace korvane {
namespace {

using test::X11Test;

// The tray, the popover and the onboarding window on a real X server with an XEmbed tray
// (trayer) running. Screenshots land beside the test program for a person to look at.
class ShellHostTest : public X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        if (IsSkipped()) {
            return;
        }
        if (!test::hasProgram("trayer")) {
            GTEST_SKIP() << "trayer is not installed (scripts/setup installs it)";
        }
        tray = test::ChildProcess::start({"trayer", "--edge", "top", "--align", "right", "--widthtype",
                                          "request", "--height", "24", "--SetDockType", "true"});
        ASSERT_TRUE(tray);
        ASSERT_TRUE(test::waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }));
        platform = std::make_unique<DesktopPlatform>();
        screens = std::make_unique<ScreenMonitor>(platform->screens(), platform->notificationCenter());
        registry = std::make_unique<DockRegistry>(*screens, std::filesystem::path(data.path().toStdString()),
                                                  platform->scheduler(), platform->userDefaults().standard());
        hotkeys = std::make_unique<HotkeyEngine>(platform->hotKeys(), platform->scheduler());
        presets = std::make_unique<PresetManager>(*registry, *hotkeys, platform->workspace(),
                                                  platform->scheduler());
    }
    void TearDown() override {
        presets.reset();
        hotkeys.reset();
        registry.reset();
        screens.reset();
        platform.reset();
    }

    static void screenshot(QWidget& widget, const char* name) {
        const QString file =
            QCoreApplication::applicationDirPath() + QStringLiteral("/") + QString::fromUtf8(name);
        ASSERT_TRUE(widget.grab().save(file));
        const QImage image = widget.grab().toImage();
        // Something was drawn: more than one colour in the picture.
        const QRgb first = image.pixel(0, 0);
        bool varied = false;
        for (int y = 0; y < image.height() && !varied; y += 3) {
            for (int x = 0; x < image.width() && !varied; x += 3) {
                varied = image.pixel(x, y) != first;
            }
        }
        EXPECT_TRUE(varied) << name << " is blank";
    }

    std::optional<test::ChildProcess> tray;
    QTemporaryDir data;
    std::unique_ptr<DesktopPlatform> platform;
    std::unique_ptr<ScreenMonitor> screens;
    std::unique_ptr<DockRegistry> registry;
    std::unique_ptr<HotkeyEngine> hotkeys;
    std::unique_ptr<PresetManager> presets;
};

TEST_F(ShellHostTest, theTrayIconAppearsAndAClickOpensThePopoverBesideIt) {
    for (const char* name : {"Work", "Photos"}) {
        DockConfiguration::Parameters parameters;
        parameters.name = name;
        registry->addDock(DockConfiguration(std::move(parameters)));
    }
    DockPreset::Parameters preset;
    preset.name = "Focus";
    preset.hotkeyModifiers = 256;
    preset.hotkeyKeyCode = 3;
    registry->addPreset(DockPreset(std::move(preset)));

    if (!test::hasProgram("xdotool")) {
        GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
    }
    auto view = std::make_shared<MenuBarView>(
        *registry, *presets, [] {}, [] {});
    QtShellHost& host = platform->shellHost();
    ASSERT_TRUE(host.createStatusItem("Zarvel", [&] { host.showMenuBarPopover(view); }));
    // No frame until the tray has taken the icon in (before, it lies at the screen's origin). trayer
    // puts a new icon at its panel's end, past the screen's edge, and then widens the panel to the
    // left, moving the icon: the click waits until the icon lies wholly on the screen.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QRect icon;
    ASSERT_TRUE(test::waitUntil([&] {
        const auto frame = host.statusItemButtonFrame();
        icon = frame ? ScreenSpace::toQt(*frame).toRect() : QRect();
        return frame && screen.contains(icon);
    }));
    EXPECT_GT(icon.left(), screen.center().x()) << "trayer sits at the top right";

    // A real click of the pointer, where the tray put the icon.
    QProcess::execute("xdotool", {"mousemove", QString::number(icon.center().x()),
                                  QString::number(icon.center().y()), "click", "1"});
    ASSERT_TRUE(test::waitUntil([&] { return host.popover() != nullptr && host.popover()->isVisible(); }));
    MenuBarPopover* popover = host.popover();
    // Below the icon at the top of the screen, horizontally over it.
    EXPECT_GE(popover->geometry().top(), icon.bottom());
    EXPECT_LT(popover->geometry().top() - icon.bottom(), 40);
    EXPECT_LE(popover->geometry().left(), icon.right());
    EXPECT_GE(popover->geometry().right(), icon.left());
    EXPECT_TRUE(host.isMenuBarPopoverShown());

    view->newDock(); // the list follows the registry
    screenshot(*popover, "shell-popover.png");
    host.closeMenuBarPopover();
    EXPECT_TRUE(test::waitUntil([&] { return !host.isMenuBarPopoverShown(); }));
    host.removeStatusItem();
    EXPECT_FALSE(host.statusItemButtonFrame());
}

TEST_F(ShellHostTest, thePopoverStaysWhenANewDockAppearsAndClosesWhenAnotherWindowTakesTheFocus) {
    auto view = std::make_shared<MenuBarView>(
        *registry, *presets, [] {}, [] {});
    QtShellHost& host = platform->shellHost();
    host.showMenuBarPopover(view);
    ASSERT_TRUE(
        test::waitUntil([&] { return host.popover() != nullptr && host.popover()->isActiveWindow(); }));

    // "New Dock…" adds a dock whose window comes up beside the popover, never taking the focus.
    QPushButton* newDock = nullptr;
    for (auto* button : host.popover()->findChildren<QPushButton*>()) {
        if (button->text().endsWith(QString::fromUtf8(MenuBarView::newDockTitle))) {
            newDock = button;
        }
    }
    ASSERT_NE(newDock, nullptr);
    newDock->click();
    EXPECT_EQ(registry->docks->size(), 1u);
    QWidget dock(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                              Qt::WindowDoesNotAcceptFocus);
    dock.setAttribute(Qt::WA_ShowWithoutActivating);
    dock.setGeometry(100, 600, 300, 60);
    dock.show();
    dock.raise();
    EXPECT_FALSE(test::waitUntil([&] { return !host.isMenuBarPopoverShown(); }, std::chrono::seconds(1)));

    QWidget other;
    other.setGeometry(500, 300, 200, 100);
    other.show();
    other.activateWindow();
    EXPECT_TRUE(test::waitUntil([&] { return !host.isMenuBarPopoverShown(); }));
}

TEST_F(ShellHostTest, theOnboardingWindowShowsItsPagesAndCreatesTheFirstDock) {
    AccessibilityPermissionMonitor accessibility(platform->accessibility(), platform->workspace(),
                                                 platform->notificationCenter(), platform->scheduler());
    bool completed = false;
    auto view = std::make_shared<OnboardingView>(
        *registry, accessibility, ScreenCapturePermissionMonitor::shared(), platform->loginItems(),
        platform->userDefaults().standard(), platform->notificationCenter(), [&] { completed = true; });
    QtShellHost& host = platform->shellHost();
    host.openOnboardingWindow(view);
    OnboardingWindow* window = host.onboardingWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return window->isVisible(); }));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Welcome to Korvane"));
    EXPECT_EQ(window->size(), QSize(520, 520));
    screenshot(*window, "shell-onboarding.png");

    for (int i = 0; i < 4; ++i) {
        window->findChild<QPushButton*>(QStringLiteral("OnboardingNext"))->click();
        // The page is drawn anew; the old buttons go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(view->currentStep(), OnboardingView::Step::createDock);
    auto* create = window->findChild<QPushButton*>(QStringLiteral("OnboardingAction"));
    ASSERT_NE(create, nullptr);
    create->click();
    EXPECT_EQ(registry->docks->size(), 1u);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    screenshot(*window, "shell-onboarding-last.png");
    host.closeOnboardingWindow();
}

} // namespace
} // namespace korvane
