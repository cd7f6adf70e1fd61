#pragma once

#include "Foundation/Color.hpp"
#include "Foundation/Geometry.hpp"
#include "Foundation/Scheduler.hpp"
#include "Models/DockStyle.hpp"
#include "Models/DockWidget.hpp"
#include "Utilities/DateText.hpp"
#include "Views/Widgets/DockWidgetTicker.hpp"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace korvane {

// One hand of the analog face. Angles are degrees, 0 pointing to 12 o'clock and growing
// clockwise; a hand jumps to its new angle, it is never animated.
struct ClockHand {
    double angle = 0;
    // The hand's length as a fraction of the dial's radius.
    double lengthFraction = 0;

    // From the rectangle's centre to the hand's tip, in view space (y grows downward).
    std::pair<Point, Point> path(const Rect& rect) const;

    bool operator==(const ClockHand&) const = default;
};

// The clock tile: a digital face (24- or 12-hour, optionally seconds and a date line) or an analog
// face, in the configured zone, redrawn on every tick of its own ticker. A click opens the
// calendar application. Never changes its dock item.
class ClockWidgetView {
public:
    enum class FontWeight { light, regular, medium, semibold };

    // One line of text as the face draws it; it may shrink to `minimumScaleFactor` to fit. The
    // time's rounded design is left to the desktop's own face, which has none to ask for.
    struct TextLine {
        std::string text;
        double fontSize = 0;
        FontWeight weight = FontWeight::regular;
        bool monospacedDigits = false;
        double opacity = 1;
        double minimumScaleFactor = 0.5;
        bool operator==(const TextLine&) const = default;
    };
    // Lines stacked vertically, centred, with no spacing.
    struct DigitalFace {
        TextLine time;
        std::optional<TextLine> date;
        Color color;
        bool operator==(const DigitalFace&) const = default;
    };
    struct Stroke {
        Color color;
        double opacity = 1;
        double lineWidth = 1;
        bool operator==(const Stroke&) const = default;
    };
    struct HandLayer {
        ClockHand hand;
        // Round caps, mitre joins limited at 10, no dashes.
        Stroke stroke;
        bool operator==(const HandLayer&) const = default;
    };
    // Layers centred on one another in a square that fits the room, back to front: the ring (a
    // circle stroked inside its edge, flat ends), the hour, minute and second hands, the centre dot.
    struct AnalogFace {
        double dialSize = 0;
        Stroke ring;
        std::vector<HandLayer> hands;
        Color centreDotColor;
        double centreDotOpacity = 1;
        double centreDotDiameter = 0;
        bool operator==(const AnalogFace&) const = default;
    };
    using Face = std::variant<DigitalFace, AnalogFace>;

    // The application a click opens: the one with this identifier, else the desktop's default
    // application for calendar documents.
    static constexpr const char* calendarBundleIdentifier = "com.apple.iCal";
    static constexpr const char* calendarContentType = "text/calendar";

    ClockWidgetView(DockWidget::ClockConfiguration config, DockStyle style, Scheduler& loop);

    DockWidget::ClockConfiguration config;
    DockStyle style;
    // Formatting follows this locale; the user's current one unless a caller sets another.
    std::string locale = DateText::currentLocale();

    // The view's own ticker; owners redraw on each of its `now` announcements.
    DockWidgetTicker& ticker() { return ticker_; }

    // Coming on screen starts the ticker; leaving it stops it.
    void appear();
    void disappear();
    // A new record for the same view: restarts the ticker only when its interval changed.
    void update(DockWidget::ClockConfiguration newConfig, DockStyle newStyle);
    // The click: opens the calendar application when one is installed.
    void openCalendar() const;

    // Every second for seconds and hands, else every 20 s, on the multiples of the interval.
    double tickInterval() const;
    Color labelColor() const;
    double timeFontSize() const;
    double dateFontSize() const;
    double dialSize() const;
    DateText::ClockTime timeParts() const;
    double hourAngle() const;
    double minuteAngle() const;
    double secondAngle() const;
    std::string timeString() const;
    std::string dateString() const;
    std::string accessibilityDescription() const;
    // The face to draw at the ticker's current time.
    Face face() const;
    DigitalFace digitalFace() const;
    AnalogFace analogFace() const;

private:
    DockWidgetTicker ticker_;
    bool isOnScreen_ = false;
};

} // namespace korvane
