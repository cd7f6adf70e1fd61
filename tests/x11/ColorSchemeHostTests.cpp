#include "EventLoopWait.hpp"
#include "Foundation/Logger.hpp"
#include "Models/DockPalette.hpp"
#include "Platform/PortalColorScheme.hpp"
#include "SessionBus.hpp"
#include "TestClient.hpp"
#include "Views/DockBarHarness.hpp"
#include "Views/DockBarWidget.hpp"
#include "Views/SettingsWindowHarness.hpp"
#include "X11Test.hpp"
#include "XSettingsManagerStandIn.hpp"
#include "Xsettingsd.hpp"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QProcess>
#include <QTimer>
#include <QUuid>
#include <algorithm>

namespace korvane {
namespace {

using test::ChildProcess;
using test::waitUntil;

// A session bus of the test's own, started before the platform reads the portal at start; with
// `portalScheme`, a stand-in for the desktop portal on it answering that colour scheme. The bus
// starts no installed portal: once the stand-in leaves, no portal answers until it comes back.
class PrivateSessionBus {
protected:
    explicit PrivateSessionBus(std::optional<unsigned> portalScheme)
        : bus_(test::SessionBus::start(whyNot_)) {
        if (!bus_) {
            return;
        }
        bus_->makeSessionBus();
        if (portalScheme) {
            startPortal(*portalScheme);
        }
    }

    // Puts a portal answering `scheme` on the bus, as when the desktop's portal starts (again).
    void startPortal(unsigned scheme) {
        portal_ = ChildProcess::start({KORVANE_PORTAL_STAND_IN, std::to_string(scheme)});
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

    // Whether a bus connection of this process, other than the one korvane hears the portal on,
    // still answers a ping from another program. Qt keeps one default session connection per
    // process, bound to the bus of the test that made it first, so each test makes its own.
    bool answersPing() {
        const std::string ownName =
            QDBusConnection::connectToBus(QString::fromStdString(bus_->address()), connectionName_)
                .baseService()
                .toStdString();
        return !ownName.empty() &&
               test::runCommand({"dbus-send", "--session", "--print-reply", "--reply-timeout=20000",
                                 "--dest=" + ownName, "/", "org.freedesktop.DBus.Peer.Ping"})
                       .find("method return") != std::string::npos;
    }
    ~PrivateSessionBus() { QDBusConnection::disconnectFromBus(connectionName_); }

    const QString connectionName_ = QStringLiteral("korvane-test-") + QUuid::createUuid().toString();
    std::string whyNot_;
    std::optional<test::SessionBus> bus_;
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

    // Has the running xsettingsd (or a new one) publish the GTK theme `name`.
    void publishTheme(const std::string& name) {
        ASSERT_NO_FATAL_FAILURE(requirePrograms({"xsettingsd"}));
        ASSERT_TRUE(manager_.publish("Net/ThemeName \"" + name + "\"\n"));
    }

    test::SettingsWindowHarness settingsHarness_{platform_, data_.path().toStdString()};
    std::unique_ptr<SettingsWindow> settings_;
    test::Xsettingsd manager_{data_.filePath("xsettingsd.conf").toStdString()};
};

// The longest the main loop went without turning while it is measured: a timer asks to run every
// few milliseconds, and each gap between its runs is a time the loop was held.
class LoopGaps {
public:
    LoopGaps() {
        QObject::connect(&tick_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, std::chrono::milliseconds(sinceLast_.restart()));
        });
        sinceLast_.start();
        tick_.start(5);
    }
    std::chrono::milliseconds longest() const { return longest_; }

private:
    QTimer tick_;
    QElapsedTimer sinceLast_;
    std::chrono::milliseconds longest_{0};
};

// A bound on the loop's longest hold that a loaded machine stays well inside, and a loop that
// handles a flood one item at a time goes far past.
constexpr std::chrono::seconds heldLoopBound(5);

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

// A portal flipping the scheme as fast as it can: the loop keeps turning, the last value stands,
// and the bus connection still reads what comes after.
TEST_F(PortalColorSchemeTest, aFloodOfSchemeChangesHoldsNeitherTheLoopNorTheBus) {
    ASSERT_TRUE(turnsDark(true));
    LoopGaps gaps;
    // Only the last of a burst matters: taken once a turn, not every window repainted per change.
    int applied = 0;
    const Cancellable counting = platform_.colorSchemePreference().preferredScheme().sink(
        [&](const std::optional<ColorScheme>&) { ++applied; });
    QProcess flood;
    flood.start("dbus-send", {"--session", "--print-reply", "--reply-timeout=120000",
                              "--dest=org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                              "org.korvane.test.PortalStandIn.Flood", "uint32:100000"});
    ASSERT_TRUE(waitUntil([&] { return flood.state() == QProcess::NotRunning; }, std::chrono::seconds(120)));
    ASSERT_NE(flood.readAllStandardOutput().indexOf("method return"), -1) << "the flood was not sent whole";
    // The flood ends on light (its 100,000th change).
    EXPECT_TRUE(waitUntil([&] { return static_cast<bool>(showsDark(false)); }, std::chrono::seconds(120)))
        << showsDark(false).message();
    EXPECT_LT(gaps.longest(), heldLoopBound) << "the loop was held " << gaps.longest().count() << " ms";
    EXPECT_LT(applied, 10'000) << "of 100,000 changes";

    EXPECT_TRUE(answersPing()) << "the bus connection no longer reads";
    portalSwitches(1);
    EXPECT_TRUE(turnsDark(true)) << "a change after the flood: " << showsDark(true).message();
}

// One change far larger than any setting, past what the bus library queues for a connection before
// it pauses reading: it is dropped, and korvane still answers on the bus and follows the changes
// that come after it.
TEST_F(PortalColorSchemeTest, aSchemeChangeAboveWhatKorvaneTakesIsDroppedAndTheBusStillHeard) {
    ASSERT_TRUE(turnsDark(true));
    // Tens of megabytes through the bus take long on a machine short of memory: bounded as the
    // reply is.
    constexpr unsigned oversized = 63U << 20;
    ASSERT_NE(
        test::runCommand({"dbus-send", "--session", "--print-reply", "--reply-timeout=120000",
                          "--dest=org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                          "org.korvane.test.PortalStandIn.Oversized", "uint32:" + std::to_string(oversized)},
                         std::chrono::seconds(120))
            .find("method return"),
        std::string::npos);
    portalSwitches(2);
    EXPECT_TRUE(turnsDark(false)) << "a change after the oversized one: " << showsDark(false).message();
    EXPECT_TRUE(answersPing()) << "the bus connection no longer reads";
    portalSwitches(1);
    EXPECT_TRUE(turnsDark(true)) << showsDark(true).message();
}

// An owner of the portal's name that sends a change far larger than any setting each time korvane
// has connected and read the scheme, 60 times: every one ends korvane's connection. Korvane connects
// again at once each time, so the 60 are over well within the suite's bound (a second's pause
// before each new connection would take a minute), and it follows the change that comes after.
TEST_F(PortalColorSchemeTest, anOwnerEndingEachNewConnectionHoldsKorvaneOffOnlyWhileItKeepsAtIt) {
    ASSERT_TRUE(turnsDark(true));
    const std::string sent =
        test::runCommand({"dbus-send", "--session", "--print-reply", "--reply-timeout=30000",
                          "--dest=org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                          "org.korvane.test.PortalStandIn.OversizedAfterReads",
                          "uint32:" + std::to_string(PortalColorScheme::maxMessageBytes + 1), "uint32:60"},
                         std::chrono::seconds(40));
    ASSERT_NE(sent.find("method return"), std::string::npos)
        << "korvane did not read the portal 60 times: " << sent;
    portalSwitches(2);
    EXPECT_TRUE(turnsDark(false)) << showsDark(false).message();
}

// The portal prefers light while the theme is a dark one; once the portal leaves the bus, the
// theme's name decides again, live, until a portal comes back.
class PortalLeavingColorSchemeTest : public ColorSchemeHostTest {
protected:
    PortalLeavingColorSchemeTest() : ColorSchemeHostTest(2) {}
};

TEST_F(PortalLeavingColorSchemeTest, theThemeNameDecidesOnceThePortalLeavesAndThePortalOnceItReturns) {
    ASSERT_NO_FATAL_FAILURE(publishTheme("Adwaita-dark"));
    ASSERT_TRUE(turnsDark(false)) << "the portal decides: " << showsDark(false).message();
    portal_->stop();
    EXPECT_TRUE(turnsDark(true)) << "the theme decides: " << showsDark(true).message();
    ASSERT_NO_FATAL_FAILURE(publishTheme("Adwaita"));
    EXPECT_TRUE(turnsDark(false)) << showsDark(false).message();
    ASSERT_NO_FATAL_FAILURE(publishTheme("Adwaita-dark"));
    EXPECT_TRUE(turnsDark(true)) << showsDark(true).message();
    startPortal(2);
    ASSERT_TRUE(whyNot_.empty()) << whyNot_;
    EXPECT_TRUE(turnsDark(false)) << "the portal is back: " << showsDark(false).message();
}

// No portal on the bus: the settings manager's theme name says light or dark.
class ThemeNameColorSchemeTest : public ColorSchemeHostTest {
protected:
    ThemeNameColorSchemeTest() : ColorSchemeHostTest(std::nullopt) {}
};

TEST_F(ThemeNameColorSchemeTest, theDockAndSettingsFollowTheThemeNameLive) {
    EXPECT_TRUE(showsDark(false)) << "no preference anywhere: Qt's light palette";
    ASSERT_NO_FATAL_FAILURE(publishTheme("Adwaita-dark"));
    EXPECT_TRUE(turnsDark(true)) << showsDark(true).message();
    ASSERT_NO_FATAL_FAILURE(publishTheme("Adwaita"));
    EXPECT_TRUE(turnsDark(false)) << showsDark(false).message();
    ASSERT_NO_FATAL_FAILURE(publishTheme("Adwaita-dark"));
    EXPECT_TRUE(turnsDark(true)) << showsDark(true).message();
    // The manager goes: no preference, the theme's light palette again.
    manager_.stop();
    EXPECT_TRUE(turnsDark(false)) << showsDark(false).message();
}

// A manager rewriting its settings as fast as it can: the loop keeps turning, the last settings
// stand, and a manager whose settings cannot be read says so once, not at every rewrite.
TEST_F(ThemeNameColorSchemeTest, aFloodOfSettingsRewritesHoldsNeitherTheLoopNorTheLog) {
    struct Recorder : LogSink {
        explicit Recorder(LogSink& host) : host(host) { Logger::setSink(this); }
        ~Recorder() override { Logger::setSink(&host); }
        void write(const LogRecord& record) override { messages.push_back(record.message); }
        LogSink& host;
        std::vector<std::string> messages;
    } recorder(platform_.logSink());
    test::XSettingsManagerStandIn manager;
    ASSERT_TRUE(manager.start());
    ASSERT_TRUE(manager.order("theme Adwaita-dark"));
    ASSERT_TRUE(turnsDark(true));

    LoopGaps gaps;
    ASSERT_TRUE(manager.order("flood 100000", std::chrono::seconds(120)));
    // The flood ends on "Adwaita" (its 100,000th rewrite).
    EXPECT_TRUE(waitUntil([&] { return static_cast<bool>(showsDark(false)); }, std::chrono::seconds(120)))
        << showsDark(false).message();
    EXPECT_LT(gaps.longest(), heldLoopBound) << "the loop was held " << gaps.longest().count() << " ms";
    ASSERT_TRUE(manager.order("theme Adwaita-dark"));
    EXPECT_TRUE(turnsDark(true)) << "a change after the flood: " << showsDark(true).message();

    const auto unreadable = [&] {
        return std::count(recorder.messages.begin(), recorder.messages.end(),
                          "The desktop's settings manager published settings that cannot be read.");
    };
    // The flood ends on settings cut short (its 2,000th rewrite), which korvane reads once its loop
    // gets to the rewrites: asked for good settings at once, a busy korvane may read only those.
    ASSERT_TRUE(manager.order("flood-broken 2000"));
    EXPECT_TRUE(waitUntil([&] { return unreadable() > 0; })) << "the settings cut short were not told";
    ASSERT_TRUE(manager.order("theme Adwaita"));
    EXPECT_TRUE(turnsDark(false)) << showsDark(false).message();
    EXPECT_EQ(unreadable(), 1);
}

} // namespace
} // namespace korvane
