#include "EventLoopWait.hpp"
#include "Foundation/Logger.hpp"
#include "GrabProbe.hpp"
#include "Platform/DesktopPlatform.hpp"
#include "Platform/ScreenSpace.hpp"
#include "Screenshots.hpp"
#include "Services/AccessibilityPermissionMonitor.hpp"
#include "Services/DockRegistry.hpp"
#include "Services/PresetManager.hpp"
#include "Views/MenuBarPopover.hpp"
#include "Views/OnboardingWindow.hpp"
#include "Views/QtShellHost.hpp"
#include "Views/SettingsWindowHarness.hpp"
#include "X11Test.hpp"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace korvane {
namespace {

using test::X11Test;

// The tray, the popover and the onboarding window on a real X server with an XEmbed tray
// (trayer) running. Screenshots land beside the test program for a person to look at.
class ShellHostTest : public X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        ASSERT_NO_FATAL_FAILURE(requirePrograms({"trayer", "xdotool"}));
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

    // The texts of `window` that are not wholly inside it or lack the room their lines need.
    static QStringList cutTexts(QWidget& window) {
        QCoreApplication::processEvents();
        QStringList cut;
        for (QLabel* label : window.findChildren<QLabel*>()) {
            if (!label->isVisibleTo(&window) || label->text().isEmpty()) {
                continue;
            }
            const QRect frame(label->mapTo(&window, QPoint(0, 0)), label->size());
            const QSize needed(label->wordWrap() ? 0 : label->sizeHint().width(),
                               label->wordWrap() ? label->heightForWidth(label->width())
                                                 : label->sizeHint().height());
            // Every ancestor up to the window must hold the label too.
            bool inside = window.rect().contains(frame);
            for (QWidget* parent = label->parentWidget(); parent != &window && inside;
                 parent = parent->parentWidget()) {
                inside = QRect(parent->mapTo(&window, QPoint(0, 0)), parent->size()).contains(frame);
            }
            if (!inside || label->width() < needed.width() || label->height() < needed.height()) {
                cut << label->text();
            }
        }
        return cut;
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
    for (const char* name : {"Work", "<i>Photos</i>"}) {
        DockConfiguration::Parameters parameters;
        parameters.name = name;
        registry->addDock(DockConfiguration(std::move(parameters)));
    }
    DockPreset::Parameters preset;
    preset.name = "Focus";
    preset.hotkeyModifiers = 256;
    preset.hotkeyKeyCode = 3;
    registry->addPreset(DockPreset(std::move(preset)));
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

    // A real click of the pointer, where the tray put the icon. The tray gives the icon its place
    // before it shows it, and a click in between reaches the tray's own panel: while no popover
    // opens, click again, each time after the opening has had a while to come, where the icon
    // lies then (on a busy machine the panel may still be widening).
    const auto popoverShown = [&] { return host.popover() != nullptr && host.popover()->isVisible(); };
    ASSERT_TRUE(test::waitUntil([&] {
        if (const auto frame = host.statusItemButtonFrame()) {
            icon = ScreenSpace::toQt(*frame).toRect();
        }
        QProcess::execute("xdotool", {"mousemove", QString::number(icon.center().x()),
                                      QString::number(icon.center().y()), "click", "1"});
        return test::waitUntil(popoverShown, std::chrono::seconds(3));
    }));
    MenuBarPopover* popover = host.popover();
    // Below the icon at the top of the screen, horizontally over it.
    EXPECT_GE(popover->geometry().top(), icon.bottom());
    EXPECT_LT(popover->geometry().top() - icon.bottom(), 40);
    EXPECT_LE(popover->geometry().left(), icon.right());
    EXPECT_GE(popover->geometry().right(), icon.left());
    EXPECT_TRUE(host.isMenuBarPopoverShown());
    EXPECT_EQ(popover->size(), QSize(260, 400));
    const auto names = popover->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](QLabel* label) {
        return label->text() == QStringLiteral("<i>Photos</i>") && label->textFormat() == Qt::PlainText;
    })) << "a dock's name is shown as it stands";

    view->newDock(); // the list follows the registry
    screenshot(*popover, "shell-popover.png");
    host.closeMenuBarPopover();
    EXPECT_TRUE(test::waitUntil([&] { return !host.isMenuBarPopoverShown(); }));
    host.removeStatusItem();
    EXPECT_FALSE(host.statusItemButtonFrame());
}

// trayer's own panel is light; tinted, it is dark. On either the icon stands out: many of its pixels
// differ plainly from the panel beside it.
TEST_F(ShellHostTest, theTrayIconReadsOnALightAndOnADarkPanel) {
    QtShellHost& host = platform->shellHost();
    ASSERT_TRUE(host.createStatusItem("Zarvel", [] {}));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const auto iconFrame = [&] {
        const auto frame = host.statusItemButtonFrame();
        return frame ? ScreenSpace::toQt(*frame).toRect() : QRect();
    };
    // The panel shows through the icon's corners (trayer's strip is only as wide as its icons).
    const auto standingOut = [](const QImage& shot, const QRect& icon) {
        const QRgb background = shot.pixel(icon.topLeft());
        int count = 0;
        for (int y = icon.top(); y <= icon.bottom(); ++y) {
            for (int x = icon.left(); x <= icon.right(); ++x) {
                count += std::abs(qGray(shot.pixel(x, y)) - qGray(background)) > 90 ? 1 : 0;
            }
        }
        return count;
    };
    // The symbol is a thin outline: a twentieth of the square is a plain stroke; a vanished icon
    // has none.
    const auto plainStroke = [](const QRect& icon) { return icon.width() * icon.height() / 20; };
    struct Panel {
        const char* name;
        std::vector<std::string> tint;
        bool dark;
    };
    const Panel panels[] = {{"light", {}, false},
                            {"dark", {"--transparent", "true", "--alpha", "0", "--tint", "0x202020"}, true}};
    for (const Panel& panel : panels) {
        SCOPED_TRACE(panel.name);
        if (!panel.tint.empty()) {
            tray->stop();
            // Out of the stopped tray's panel first: until the server has closed that panel, the
            // icon still lies in it, on the light panel.
            ASSERT_TRUE(test::waitUntil([&] { return iconFrame().isEmpty(); }));
            std::vector<std::string> argv{"trayer", "--edge",        "top",     "--align",
                                          "right",  "--widthtype",   "request", "--height",
                                          "24",     "--SetDockType", "true"};
            argv.insert(argv.end(), panel.tint.begin(), panel.tint.end());
            tray = test::ChildProcess::start(argv);
            ASSERT_TRUE(tray);
        }
        // The tray places the icon, then grows and moves its panel to hold it, and draws the icon
        // some frames later: a shot counts once the icon kept its frame while it was taken, shows
        // whole on the panel (its four corners alike, none beyond the panel's edge) and stands out.
        QRect icon;
        QImage shot;
        test::waitUntil([&] {
            const QRect before = iconFrame();
            shot = test::screenshotOfScreen(data.path(), QStringLiteral("tray-%1.png").arg(panel.name));
            icon = iconFrame();
            if (icon.isEmpty() || icon != before || !screen.contains(icon) || shot.isNull()) {
                return false;
            }
            const QRgb corner = shot.pixel(icon.topLeft());
            return shot.pixel(icon.topRight()) == corner && shot.pixel(icon.bottomLeft()) == corner &&
                   shot.pixel(icon.bottomRight()) == corner && standingOut(shot, icon) > plainStroke(icon);
        });
        ASSERT_FALSE(icon.isEmpty());
        ASSERT_FALSE(shot.isNull());
        EXPECT_EQ(qGray(shot.pixel(icon.topLeft())) < 128, panel.dark) << "trayer's panel is " << panel.name;
        EXPECT_GT(standingOut(shot, icon), plainStroke(icon));
    }
    host.removeStatusItem();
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

// Escape and a click anywhere outside close the popover, a click on a dock's window (which never
// takes the focus) as well, and it holds neither the keyboard nor the pointer.
TEST_F(ShellHostTest, thePopoverClosesOnEscapeAndOnAnyClickOutsideHoldingNoGrab) {
    QWidget dock(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                              Qt::WindowDoesNotAcceptFocus);
    dock.setAttribute(Qt::WA_ShowWithoutActivating);
    dock.setGeometry(100, 600, 300, 60);
    dock.show();
    ASSERT_TRUE(test::waitUntil([&] { return dock.windowHandle()->isExposed(); }));
    const auto click = [](const QStringList& where) {
        ASSERT_EQ(QProcess::execute("xdotool", QStringList{"mousemove"} + where + QStringList{"click", "1"}),
                  0);
    };
    struct Way {
        const char* name;
        std::function<void()> close;
    };
    const Way ways[] = {
        {"Escape",
         [] {
             ASSERT_EQ(QProcess::execute("xdotool", {"key", "Escape"}), 0);
         }},
        {"a click on a dock",
         [&] {
             click({"--window", QString::number(dock.winId()), "150", "30"});
         }},
        {"a click on the desktop",
         [&] {
             click({"700", "500"});
         }},
    };
    auto view = std::make_shared<MenuBarView>(
        *registry, *presets, [] {}, [] {});
    QtShellHost& host = platform->shellHost();
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        host.showMenuBarPopover(view);
        ASSERT_TRUE(
            test::waitUntil([&] { return host.popover() != nullptr && host.popover()->isActiveWindow(); }));
        EXPECT_TRUE(test::keyboardIsFree());
        EXPECT_TRUE(test::pointerIsFree());
        if (&way == &ways[0]) {
            test::screenshotOfScreen(data.path(), QStringLiteral("shell-popover-over-a-dock.png"));
        }
        way.close();
        EXPECT_TRUE(test::waitUntil([&] { return !host.isMenuBarPopoverShown(); }));
        EXPECT_TRUE(test::keyboardIsFree());
        EXPECT_TRUE(test::pointerIsFree());
    }
}

// Another program may destroy the settings window or withdraw it: korvane then builds a new one
// at the next opening instead of raising one that is no longer there.
TEST_F(ShellHostTest, aSettingsWindowAnotherProgramTookAwayIsBuiltAnew) {
    test::SettingsWindowHarness harness(*platform,
                                        std::filesystem::path(data.path().toStdString()) / "settings");
    QtShellHost& host = platform->shellHost();
    // The window reads the harness's services: it goes first.
    struct ClosesTheWindow {
        QtShellHost& host;
        ~ClosesTheWindow() { delete host.settingsWindow(); }
    } closesTheWindow{host};
    struct Recorder : LogSink {
        Recorder() { Logger::setSink(this); }
        ~Recorder() override { Logger::setSink(nullptr); }
        void write(const LogRecord& record) override { messages.push_back(record.message); }
        std::vector<std::string> messages;
    } log;
    const auto shown = [&] {
        return test::waitUntil([&] {
            SettingsWindow* window = host.settingsWindow();
            return window != nullptr && window->windowHandle()->isExposed();
        });
    };
    host.openSettingsWindow(harness.view(SettingsView::Section::general));
    ASSERT_TRUE(shown());
    for (const char* command : {"windowclose", "windowunmap"}) {
        SCOPED_TRACE(command);
        const QPointer<SettingsWindow> old = host.settingsWindow();
        ASSERT_EQ(QProcess::execute("xdotool", {command, QString::number(old->winId())}), 0);
        ASSERT_TRUE(test::waitUntil([&] { return !host.isSettingsWindowVisible(); }));
        EXPECT_EQ(
            std::count(log.messages.begin(), log.messages.end(),
                       "Another program closed the Settings window; the next opening builds a new one."),
            1);
        log.messages.clear();
        host.openSettingsWindow(harness.view(SettingsView::Section::general));
        ASSERT_TRUE(shown());
        EXPECT_TRUE(old.isNull()) << "the old window is dropped";
    }
    test::screenshotOfScreen(data.path(), QStringLiteral("shell-settings-built-anew.png"));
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
    EXPECT_EQ(cutTexts(*window), QStringList());
    screenshot(*window, "shell-onboarding.png");
    // The welcome symbol runs from blue into purple.
    const QImage symbol = window->findChild<QWidget*>(QStringLiteral("OnboardingSymbol"))->grab().toImage();
    bool blue = false;
    bool purple = false;
    for (int y = 0; y < symbol.height(); ++y) {
        for (int x = 0; x < symbol.width(); ++x) {
            const QColor c = symbol.pixelColor(x, y);
            blue = blue || (c.blue() > 200 && c.red() < 60);
            purple = purple || (c.blue() > 180 && c.red() > 150);
        }
    }
    EXPECT_TRUE(blue && purple) << "the welcome symbol is drawn with its gradient";

    for (const char* page : {"shell-onboarding-login.png", "shell-onboarding-accessibility.png",
                             "shell-onboarding-previews.png", "shell-onboarding-dock.png"}) {
        window->findChild<QPushButton*>(QStringLiteral("OnboardingNext"))->click();
        // The page is drawn anew; the old buttons go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The new page fades in, and then draws without the effect.
        auto* fading = window->findChild<QGraphicsOpacityEffect*>();
        ASSERT_NE(fading, nullptr) << page;
        EXPECT_LT(fading->opacity(), 1.0);
        ASSERT_TRUE(test::waitUntil([&] { return window->findChild<QGraphicsOpacityEffect*>() == nullptr; }));
        EXPECT_EQ(cutTexts(*window), QStringList()) << page;
        screenshot(*window, page);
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
