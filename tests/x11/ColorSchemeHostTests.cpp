#include "EventLoopWait.hpp"
#include "Models/DockPalette.hpp"
#include "TestClient.hpp"
#include "Views/DockBarHarness.hpp"
#include "Views/DockBarWidget.hpp"
#include "Views/SettingsWindowHarness.hpp"
#include "X11Test.hpp"

#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <csignal>
#include <filesystem>
#include <fstream>

namespace korvane {
namespace {

using test::ChildProcess;
using test::waitUntil;

// A session bus of the test's own, started before the platform reads the portal at start; with
// `portalScheme`, a stand-in for the desktop portal on it answering that colour scheme.
class PrivateSessionBus {
protected:
    explicit PrivateSessionBus(std::optional<unsigned> portalScheme) {
        const std::string socket = folder_.filePath("session-bus").toStdString();
        address_ = "unix:path=" + socket;
        qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray::fromStdString(address_));
        bus_ = ChildProcess::start({"dbus-daemon", "--session", "--nofork", "--address=" + address_});
        if (!bus_ || !waitUntil([&] { return std::filesystem::exists(socket); })) {
            whyNot_ = "the session bus did not come up";
            return;
        }
        if (!portalScheme) {
            return;
        }
        portal_ = ChildProcess::start({KORVANE_PORTAL_STAND_IN, std::to_string(*portalScheme)});
        if (!portal_ || !waitUntil([] {
                return test::runCommand({"dbus-send", "--session", "--print-reply",
                                         "--dest=org.freedesktop.portal.Desktop",
                                         "/org/freedesktop/portal/desktop",
                                         "org.freedesktop.portal.Settings.Read",
                                         "string:org.freedesktop.appearance", "string:color-scheme"})
                           .find("uint32") != std::string::npos;
            })) {
            whyNot_ = "the portal stand-in did not come up";
        }
    }

    // The portal says the desktop now prefers `scheme`, as it does when the user switches.
    void portalSwitches(unsigned scheme) {
        test::runCommand({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.portal.Desktop",
                          "/org/freedesktop/portal/desktop", "org.korvane.test.PortalStandIn.SetColorScheme",
                          "uint32:" + std::to_string(scheme)});
    }

    QTemporaryDir folder_;
    std::string address_;
    std::string whyNot_;
    std::optional<ChildProcess> bus_;
    std::optional<ChildProcess> portal_;
};

// How light `image` is on average, 0 to 255, over its pixels that are drawn.
int averageLightness(const QImage& image) {
    long long sum = 0;
    long long count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > 200) {
                sum += pixel.lightness();
                ++count;
            }
        }
    }
    return count > 0 ? static_cast<int>(sum / count) : -1;
}

// The dock bar and a Settings window of the desktop host, open while the desktop turns light
// and dark.
class ColorSchemeHostTest : public test::X11Test,
                            protected PrivateSessionBus,
                            protected test::DockBarHostHarness {
protected:
    explicit ColorSchemeHostTest(std::optional<unsigned> portalScheme) : PrivateSessionBus(portalScheme) {}

    void SetUp() override {
        X11Test::SetUp();
        ASSERT_TRUE(whyNot_.empty()) << whyNot_;
        const DockConfiguration config({
            .name = "Work",
            .showUnpinnedRunningApps = false,
            .items = {DockItem(DockItem::Kind::app(Url::fileUrl(redApplicationEntry())), std::nullopt,
                               std::nullopt)},
        });
        ASSERT_TRUE(registry_.addDock(config));
        showInBar(config);
        settings_ = settingsHarness_.open(SettingsView::Section::general);
        settings_->show();
    }

    // The colours the dock draws from the system, and the windows drawn with them, are dark.
    ::testing::AssertionResult showsDark(bool dark) {
        const int bar = averageLightness(bar_.grab().toImage());
        const int settings = averageLightness(settings_->grab().toImage());
        const Color system = DockPalette::system().background;
        const double background = (system.red + system.green + system.blue) / 3;
        const bool isDark = bar < 110 && settings < 110 && background < 0.4;
        const bool isLight = bar > 150 && settings > 150 && background > 0.6;
        if ((dark && isDark) || (!dark && isLight)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the dock's background " << background << ", the bar " << bar
                                             << ", the Settings window " << settings;
    }
    bool turnsDark(bool dark) {
        return waitUntil([&] { return static_cast<bool>(showsDark(dark)); });
    }

    test::SettingsWindowHarness settingsHarness_{platform_, data_.path().toStdString()};
    std::unique_ptr<SettingsWindow> settings_;
};

class PortalColorSchemeTest : public ColorSchemeHostTest {
protected:
    PortalColorSchemeTest() : ColorSchemeHostTest(1) {}
};

TEST_F(PortalColorSchemeTest, theDockAndSettingsTakeThePortalsSchemeAtStartAndFollowItsChanges) {
    EXPECT_TRUE(turnsDark(true)) << "read at start: " << showsDark(true).message();
    portalSwitches(2);
    EXPECT_TRUE(turnsDark(false)) << showsDark(false).message();
    portalSwitches(1);
    EXPECT_TRUE(turnsDark(true)) << showsDark(true).message();
    // No preference: the theme's own palette, light here, comes back.
    portalSwitches(0);
    EXPECT_TRUE(turnsDark(false)) << showsDark(false).message();
}

// No portal on the bus: the settings manager's theme name says light or dark.
class ThemeNameColorSchemeTest : public ColorSchemeHostTest {
protected:
    ThemeNameColorSchemeTest() : ColorSchemeHostTest(std::nullopt) {}

    void publishTheme(const std::string& name) {
        const std::string file = data_.filePath("xsettingsd.conf").toStdString();
        std::ofstream(file) << "Net/ThemeName \"" << name << "\"\n";
        if (manager_) {
            ::kill(manager_->pid(), SIGHUP); // xsettingsd reads its file again
        } else {
            manager_ = ChildProcess::start({"xsettingsd", "--config", file});
            ASSERT_TRUE(manager_.has_value());
        }
    }

    std::optional<ChildProcess> manager_;
};

TEST_F(ThemeNameColorSchemeTest, theDockAndSettingsFollowTheThemeNameLive) {
    ASSERT_NO_FATAL_FAILURE(requirePrograms({"xsettingsd"}));
    EXPECT_TRUE(showsDark(false)) << "no preference anywhere: Qt's light palette";
    ASSERT_NO_FATAL_FAILURE(publishTheme("Adwaita-dark"));
    EXPECT_TRUE(turnsDark(true)) << showsDark(true).message();
    ASSERT_NO_FATAL_FAILURE(publishTheme("Adwaita"));
    EXPECT_TRUE(turnsDark(false)) << showsDark(false).message();
    ASSERT_NO_FATAL_FAILURE(publishTheme("Adwaita-dark"));
    EXPECT_TRUE(turnsDark(true)) << showsDark(true).message();
    // The manager goes: no preference, the theme's light palette again.
    manager_->stop();
    EXPECT_TRUE(turnsDark(false)) << showsDark(false).message();
}

} // namespace
} // namespace korvane
