/*
 * Turns a clock configuration, a dock style and the ticker's last published time into a
 * description of a digital or analog face, which the owner draws. appear(), disappear() and
 * update() decide whether the ticker runs and how often, while the face, angle and text methods
 * compute their results afresh at each call and store nothing. Since they read the ticker's time
 * rather than the system clock, what they return moves on only when the ticker publishes. A click
 * takes a separate path, through the platform's workspace.
 */
#include "Views/Widgets/ClockWidgetView.hpp"

#include "Foundation/Logger.hpp"
#include "Foundation/Rounding.hpp"
#include "Platform/Platform.hpp"
#include "Views/DockWidgetTile.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace korvane {
namespace {

using Format = DockWidget::ClockConfiguration::Format;

// Seconds and hands need a redraw every second; minutes alone are fresh enough when the face
// changes at seconds 0, 20 and 40, which keeps an idle dock almost always asleep.
constexpr double secondsInterval = 1;
constexpr double minutesInterval = 20;
// The time shrinks to make room for the date line below it.
constexpr double timeRatioWithDate = 0.4;
constexpr double timeRatioAlone = 0.52;
// A fraction of the time's rounded font size, not of the icon size.
constexpr double dateRatio = 0.54;
constexpr double minimumDateFontSize = 7;
constexpr double dateOpacity = 0.72;
constexpr const char* datePattern = "EEE d MMM";
// The analog face: ring faint, hands nearly opaque, the second hand thin and in the accent colour.
constexpr double ringOpacity = 0.3;
constexpr double handOpacity = 0.92;

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// The hour hand creeps between the numerals with the minutes but ignores seconds: 15:30 gives (3 +
// 0.5) / 12 * 360 = 105 degrees. The remainder maps hours 0 and 12 both to the top.
double hourAngleOf(const DateText::ClockTime& t) {
    return ((t.hour % 12) + t.minute / 60.0) / 12.0 * 360.0;
}

// Seconds move the minute hand too: 15 minutes 30 seconds gives 15.5 / 60 * 360 = 93 degrees.
double minuteAngleOf(const DateText::ClockTime& t) {
    return (t.minute + t.second / 60.0) / 60.0 * 360.0;
}

double secondAngleOf(const DateText::ClockTime& t) {
    return t.second / 60.0 * 360.0;
}

} // namespace

// Sine goes to x and cosine is subtracted from y because 0 degrees points up and y grows downward.
// In a 100 by 60 rectangle a hand of fraction 0.5 is 60 * 0.5 * 0.5 = 15 long, so at 90 degrees
// its tip lies 15 to the right of the centre.
std::pair<Point, Point> ClockHand::path(const Rect& rect) const {
    const Point centre = rect.center();
    const double length = std::min(rect.width(), rect.height()) * 0.5 * lengthFraction;
    return {centre,
            {centre.x + std::sin(radians(angle)) * length, centre.y - std::cos(radians(angle)) * length}};
}

// The ticker is created stopped but already holds the loop's time, so a face can be asked for
// before appear().
ClockWidgetView::ClockWidgetView(DockWidget::ClockConfiguration config, DockStyle style, Scheduler& loop)
    : config(std::move(config)), style(std::move(style)), ticker_(loop) {}

void ClockWidgetView::appear() {
    isOnScreen_ = true;
    ticker_.start(tickInterval());
}

void ClockWidgetView::disappear() {
    isOnScreen_ = false;
    ticker_.invalidate();
}

// Off screen this only stores the new values; the next appear() derives the interval from them.
// The configuration must be replaced before the ticker starts, because tickInterval() reads it.
void ClockWidgetView::update(DockWidget::ClockConfiguration newConfig, DockStyle newStyle) {
    config = std::move(newConfig);
    style = std::move(newStyle);
    if (isOnScreen_) {
        // The ticker ignores a start with the interval it already runs.
        ticker_.start(tickInterval());
    }
}

void ClockWidgetView::openCalendar() const {
    Workspace& workspace = Platform::current().workspace();
    auto calendar = workspace.urlForApplication(calendarBundleIdentifier);
    if (!calendar) {
        calendar = workspace.urlForApplicationToOpen(calendarContentType);
    }
    if (!calendar) {
        Logger::dock().error("Calendar app not installed; clock click ignored.");
        return;
    }
    workspace.openApplication(*calendar, OpenConfiguration{.activates = true}, {});
}

// The analog face ticks every second even with seconds turned off, since its second hand is always
// drawn.
double ClockWidgetView::tickInterval() const {
    return config.showsSeconds || config.format == Format::analog ? secondsInterval : minutesInterval;
}

Color ClockWidgetView::labelColor() const {
    return DockWidgetTile::labelColor(style);
}

// An icon size of 50 gives 20 with the date line and 26 without it.
double ClockWidgetView::timeFontSize() const {
    return nearest(style.resolvedIconSize() * (config.showsDate ? timeRatioWithDate : timeRatioAlone));
}

// A time size of 20 gives 10.8 before rounding; a time size of 12 gives 6.48, so the minimum of 7
// applies.
double ClockWidgetView::dateFontSize() const {
    return std::max(minimumDateFontSize, nearest(timeFontSize() * dateRatio));
}

// The inset is taken off twice, once for each opposite side of the tile.
double ClockWidgetView::dialSize() const {
    return style.resolvedIconSize() - 2 * DockWidgetTile::contentInset(style);
}

DateText::ClockTime ClockWidgetView::timeParts() const {
    return DateText::clockTime(*ticker_.now, config.timeZone());
}

double ClockWidgetView::hourAngle() const {
    return hourAngleOf(timeParts());
}

double ClockWidgetView::minuteAngle() const {
    return minuteAngleOf(timeParts());
}

double ClockWidgetView::secondAngle() const {
    return secondAngleOf(timeParts());
}

std::string ClockWidgetView::timeString() const {
    return DateText::format(*ticker_.now, config.timeFormat(), config.timeZone(), locale);
}

std::string ClockWidgetView::dateString() const {
    return DateText::format(*ticker_.now, datePattern, config.timeZone(), locale);
}

// Follows the same date and seconds settings for both formats, so an analog clock is described in
// words as well.
std::string ClockWidgetView::accessibilityDescription() const {
    using Style = DateText::Style;
    return DateText::format(*ticker_.now, config.showsDate ? Style::mediumStyle : Style::none,
                            config.showsSeconds ? Style::mediumStyle : Style::shortStyle, config.timeZone(),
                            locale);
}

ClockWidgetView::Face ClockWidgetView::face() const {
    if (config.format == Format::analog) {
        return analogFace();
    }
    return digitalFace();
}

ClockWidgetView::DigitalFace ClockWidgetView::digitalFace() const {
    DigitalFace face{
        {timeString(), timeFontSize(), FontWeight::medium, true, 1, 0.5}, std::nullopt, labelColor()};
    if (config.showsDate) {
        // Built only when wanted, so an absent date is an empty optional rather than an empty line
        // of text.
        face.date = TextLine{dateString(), dateFontSize(), FontWeight::regular, false, dateOpacity, 0.5};
    }
    return face;
}

// A dial of 40 gives widths of 3, 2 and 1 for the hour, minute and second hands. On a dial of 16
// the hour hand's share would be 1.2, so its floor of 1.5 takes over.
ClockWidgetView::AnalogFace ClockWidgetView::analogFace() const {
    const double dial = dialSize();
    const Color label = labelColor();
    // One calendar reading for all three hands.
    const auto t = timeParts();
    // Line widths follow the dial, with floors that keep the hands visible on tiny icons.
    return {dial,
            {label, ringOpacity, std::max(1.0, dial * 0.03)},
            {
                {{hourAngleOf(t), 0.5}, {label, handOpacity, std::max(1.5, dial * 0.075)}},
                {{minuteAngleOf(t), 0.76}, {label, handOpacity, std::max(1.2, dial * 0.05)}},
                // Drawn whether or not the clock shows seconds.
                {{secondAngleOf(t), 0.82}, {style.palette().accent, 1, std::max(0.8, dial * 0.025)}},
            },
            label,
            handOpacity,
            std::max(2.0, dial * 0.09)};
}

} // namespace korvane
