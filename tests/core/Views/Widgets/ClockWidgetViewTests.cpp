/*
 * Checks what the clock widget shows, how its analog face is laid out and when its ticker runs.
 * Most tests build a view that never appears on screen and set its ticker's current time to one
 * fixed instant, so texts and angles follow from the configuration alone. The ticker test instead
 * lets the simulated loop supply the time and walks the view through appearing, being updated and
 * disappearing. The last test clicks the clock and reads the simulated workspace for the
 * application that was opened.
 */
#include "SimulatedMac.hpp"
#include "Views/Widgets/ClockWidgetView.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

using Config = DockWidget::ClockConfiguration;
using Format = Config::Format;

// 2026-01-01T06:45:30Z, a Thursday: 15:45:30 in Tokyo, 01:45:30 in New York.
constexpr Date fixedTime(ManualScheduler::defaultStart + 6 * 3600 + 45 * 60 + 30);

// The two flags stand next to each other in the order seconds, date. Swapping them compiles
// without complaint but tests another face.
Config clock(Format format, bool seconds, bool date, std::optional<std::string> zone) {
    return {format, seconds, date, std::move(zone)};
}

// Everything but the icon size stays at its default, so differences in the measured sizes come
// from the icon alone.
DockStyle styleWithIcon(double iconSize) {
    DockStyle style = DockStyle::defaultStyle();
    style.iconSize = iconSize;
    return style;
}

class ClockWidgetViewTest : public ::testing::Test {
protected:
    SimulatedMac mac;

    // The view is never told to appear, so no timer moves the time away from the one set here. The
    // locale is fixed as well, since the expected AM and PM marks and the names of days and months
    // would otherwise depend on the machine.
    std::unique_ptr<ClockWidgetView> view(Config config, double iconSize = 44) {
        auto v = std::make_unique<ClockWidgetView>(std::move(config), styleWithIcon(iconSize), mac.loop());
        v->locale = "en_US";
        v->ticker().now = fixedTime;
        return v;
    }
};

TEST_F(ClockWidgetViewTest, FacesShowTheTimeOfTheConfiguredZone) {
    struct Case {
        Config config;
        std::string time;
    };
    // The analog case has an empty text even with seconds switched on, and the date flag never
    // changes the time text.
    const Case cases[] = {
        {clock(Format::digital24, false, false, "Asia/Tokyo"), "15:45"},
        {clock(Format::digital24, true, false, "Asia/Tokyo"), "15:45:30"},
        {clock(Format::digital12, false, true, "Asia/Tokyo"), "3:45 PM"},
        {clock(Format::digital12, true, true, "America/New_York"), "1:45:30 AM"},
        {clock(Format::digital24, false, true, "UTC"), "06:45"},
        {clock(Format::analog, true, true, "Asia/Tokyo"), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(view(c.config)->timeString(), c.time) << c.config.timeFormat();
    }
    // At 06:45 UTC it is 15:45 in Tokyo and 20:45 in Kiritimati, both still on Thursday. Los
    // Angeles, eight hours behind, is at 22:45 of the day before and so also in the year before.
    EXPECT_EQ(view(clock(Format::digital24, false, true, "Asia/Tokyo"))->dateString(), "Thu 1 Jan");
    EXPECT_EQ(view(clock(Format::digital24, false, true, "Pacific/Kiritimati"))->dateString(), "Thu 1 Jan");
    EXPECT_EQ(view(clock(Format::digital24, false, true, "America/Los_Angeles"))->dateString(), "Wed 31 Dec");
}

TEST_F(ClockWidgetViewTest, AZoneThatDoesNotExistShowsLocalTime) {
    // The last entry looks like a path to a file, which must not be taken for a zone either.
    for (const char* bad : {"Mars/Olympus_Mons", "", "../../etc/passwd"}) {
        const auto v = view(clock(Format::digital24, true, false, std::string(bad)));
        // The expected text is worked out in the machine's own zone, so the test holds wherever it
        // runs.
        EXPECT_EQ(v->timeString(), DateText::format(fixedTime, "HH:mm:ss", TimeZone::current(), "en_US"))
            << bad;
    }
}

TEST_F(ClockWidgetViewTest, HandsPointAtTheTimeOfTheZone) {
    const auto tokyo = view(clock(Format::analog, false, false, "Asia/Tokyo"));
    EXPECT_EQ(tokyo->timeParts(), (DateText::ClockTime{15, 45, 30}));
    // At 15:45:30 the hour hand stands at 3.75 hours of 30 degrees, 112.5, and ignores the
    // seconds. The minute hand does count them: 45.5 minutes of 6 degrees make 273. The second
    // hand is at 30 * 6 = 180.
    EXPECT_DOUBLE_EQ(tokyo->hourAngle(), 112.5);
    EXPECT_DOUBLE_EQ(tokyo->minuteAngle(), 273);
    EXPECT_DOUBLE_EQ(tokyo->secondAngle(), 180);
    const auto face = tokyo->analogFace();
    // The order is hour, minute, second, and the third hand is there although the configuration
    // has seconds switched off.
    ASSERT_EQ(face.hands.size(), 3u);
    EXPECT_DOUBLE_EQ(face.hands[0].hand.angle, 112.5);
    EXPECT_DOUBLE_EQ(face.hands[1].hand.angle, 273);
    EXPECT_DOUBLE_EQ(face.hands[2].hand.angle, 180);

    const auto utc = view(clock(Format::analog, false, false, "UTC"));
    // 6.75 of 12 hours is 202.5 degrees.
    EXPECT_DOUBLE_EQ(utc->hourAngle(), (6 + 45 / 60.0) / 12 * 360);
}

TEST_F(ClockWidgetViewTest, AHandRunsFromTheCentreClockwiseFromTwelve) {
    // The centre is at (20, 20) and a length of 1 reaches the edge, 20 away. A hand of 0.5 at
    // angle 0 therefore ends at (20, 10), since y grows downwards.
    const Rect square{0, 0, 40, 40};
    const std::pair<ClockHand, Point> cases[] = {
        {{0, 0.5}, {20, 10}}, {{90, 0.5}, {30, 20}}, {{180, 1}, {20, 40}}, {{270, 0.5}, {10, 20}}};
    for (const auto& [hand, tip] : cases) {
        const auto [from, to] = hand.path(square);
        EXPECT_EQ(from, (Point{20, 20}));
        // The tip comes from sines and cosines, so it is compared with a tolerance; the centre is
        // exact.
        EXPECT_NEAR(to.x, tip.x, 1e-9) << hand.angle;
        EXPECT_NEAR(to.y, tip.y, 1e-9) << hand.angle;
    }
    // The shorter side of the rectangle sets the length.
    const auto wide = ClockHand{90, 1}.path({0, 0, 100, 20});
    // The centre is at x = 50 and half of the shorter side is 10, so the tip lies at 60 and not at
    // the right edge.
    EXPECT_NEAR(wide.second.x, 60, 1e-9);
}

TEST_F(ClockWidgetViewTest, SizesFollowTheIconSize) {
    const auto plain = view(clock(Format::digital24, false, false, "UTC"), 44);
    EXPECT_EQ(plain->timeFontSize(), 23);
    EXPECT_FALSE(plain->digitalFace().date.has_value());
    const auto dated = view(clock(Format::digital24, false, true, "UTC"), 44);
    // The time gives up room to the date line: 18 instead of 23 at the same icon size.
    EXPECT_EQ(dated->timeFontSize(), 18);
    EXPECT_EQ(dated->dateFontSize(), 10);
    const auto face = dated->digitalFace();
    ASSERT_TRUE(face.date.has_value());
    EXPECT_EQ(face.date->opacity, 0.72);
    EXPECT_EQ(face.time.weight, ClockWidgetView::FontWeight::medium);
    EXPECT_TRUE(face.time.monospacedDigits);
    // The date does not shrink in proportion to the icon. From 10 at 44, plain scaling would give
    // under 4 at 16, which could not be read.
    EXPECT_EQ(view(clock(Format::digital24, false, true, "UTC"), 16)->dateFontSize(), 7);

    const auto dial = view(clock(Format::analog, false, true, "UTC"), 44)->analogFace();
    EXPECT_EQ(dial.dialSize, 36);
    // Measured against the dial of 36, the ring is 0.03 wide, the hour, minute and second hands
    // 0.075, 0.05 and 0.025, and the dot in the centre 0.09.
    EXPECT_DOUBLE_EQ(dial.ring.lineWidth, 1.08);
    EXPECT_DOUBLE_EQ(dial.hands[0].stroke.lineWidth, 2.7);
    EXPECT_DOUBLE_EQ(dial.hands[1].stroke.lineWidth, 1.8);
    EXPECT_DOUBLE_EQ(dial.hands[2].stroke.lineWidth, 0.9);
    EXPECT_DOUBLE_EQ(dial.centreDotDiameter, 3.24);
    // The second hand is drawn in the accent colour even without seconds.
    EXPECT_EQ(dial.hands[2].stroke.color, DockStyle::defaultStyle().palette().accent);
}

TEST_F(ClockWidgetViewTest, TheAccessibilityDescriptionCarriesTheDateEvenOnTheAnalogFace) {
    const auto analog = view(clock(Format::analog, true, true, "Asia/Tokyo"));
    EXPECT_TRUE(std::holds_alternative<ClockWidgetView::AnalogFace>(analog->face()));
    EXPECT_NE(analog->accessibilityDescription().find("Jan 1, 2026"), std::string::npos);
    // The text 15:45:30 does not contain 3:45:30, so this match also shows that the description
    // uses the 12-hour form. The same goes for the 24-hour face below.
    EXPECT_NE(analog->accessibilityDescription().find("3:45:30"), std::string::npos);
    const auto plain = view(clock(Format::digital24, false, false, "Asia/Tokyo"));
    EXPECT_EQ(plain->accessibilityDescription().find("2026"), std::string::npos);
    EXPECT_NE(plain->accessibilityDescription().find("3:45"), std::string::npos);
    // The check for 3:45 would also accept 3:45:30, so the absence of seconds needs a check of its
    // own.
    EXPECT_EQ(plain->accessibilityDescription().find("3:45:30"), std::string::npos);
}

TEST_F(ClockWidgetViewTest, TheTickerRunsOnlyOnScreenAndFollowsTheInterval) {
    // Built without the fixture's helper, because the time has to come from the loop here and not
    // from the fixed instant.
    auto v = std::make_unique<ClockWidgetView>(clock(Format::digital24, false, false, "UTC"),
                                               DockStyle::defaultStyle(), mac.loop());
    EXPECT_EQ(mac.loop().pendingTimerCount(), 0u);
    mac.loop().advance(5);
    v->appear();
    // Without seconds the face needs only a tick every 20 s. The time shown is that of the
    // appearance, five seconds after midnight, and not that of the construction.
    EXPECT_EQ(v->ticker().interval(), 20);
    EXPECT_EQ(v->timeString(), "00:00");

    int redraws = 0;
    Cancellable s = v->ticker().now.sink([&](Date) { ++redraws; });
    // Subscribing delivers the current value at once; the reset leaves only later publications in
    // the count.
    redraws = 0;
    // A redraw with the same interval leaves the ticker alone.
    v->update(clock(Format::digital24, false, true, "UTC"), DockStyle::defaultStyle());
    EXPECT_EQ(redraws, 0);
    // Seconds switched on: restarted at 1 s and redrawn at once.
    v->update(clock(Format::digital24, true, true, "UTC"), DockStyle::defaultStyle());
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(v->ticker().interval(), 1);
    mac.loop().advance(1);
    // Five seconds passed before the view appeared and one since, so the clock reads second 6.
    EXPECT_EQ(v->timeString(), "00:00:06");
    // The analog face ticks every second whether or not it shows seconds.
    v->update(clock(Format::analog, false, true, "UTC"), DockStyle::defaultStyle());
    EXPECT_EQ(v->ticker().interval(), 1);

    v->disappear();
    EXPECT_EQ(mac.loop().pendingTimerCount(), 0u);
    // Edits while off screen start nothing.
    v->update(clock(Format::digital24, false, true, "UTC"), DockStyle::defaultStyle());
    EXPECT_EQ(mac.loop().pendingTimerCount(), 0u);
}

TEST_F(ClockWidgetViewTest, AClickOpensTheCalendarWhenThereIsOne) {
    const auto v = view(clock(Format::digital24, false, false, "UTC"));
    v->openCalendar();
    EXPECT_TRUE(mac.log().contains("Calendar app not installed; clock click ignored.", "dock"));
    // With no calendar to be found, the click leaves a log line and opens nothing.
    EXPECT_TRUE(mac.workspace().openedApplications().empty());

    // Without the named calendar, the desktop's default application for calendar documents.
    const Url defaultCalendar = Url::fileUrl("/usr/share/applications/org.example.Agenda.desktop");
    mac.workspace().defaultApplications["text/calendar"] = defaultCalendar;
    v->openCalendar();
    ASSERT_EQ(mac.workspace().openedApplications().size(), 1u);
    EXPECT_EQ(mac.workspace().openedApplications()[0].url, defaultCalendar);
    EXPECT_TRUE(mac.workspace().openedApplications()[0].configuration.activates);

    // The named calendar, where it is installed, comes first.
    const Url calendar = Url::fileUrl("/Applications/Calendar.app", true);
    // The named calendar is found by its bundle identifier, so registering the bundle is all it
    // takes to install it here.
    mac.workspace().bundles[calendar] = "com.apple.iCal";
    v->openCalendar();
    ASSERT_EQ(mac.workspace().openedApplications().size(), 2u);
    EXPECT_EQ(mac.workspace().openedApplications()[1].url, calendar);
    EXPECT_TRUE(mac.workspace().openedApplications()[1].configuration.activates);
    // Three clicks, one message: only the first found no application to open.
    EXPECT_EQ(mac.log().countFormat("Calendar app not installed; clock click ignored."), 1u);
}

} // namespace
