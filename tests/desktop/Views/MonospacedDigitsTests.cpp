#include "Platform/DesktopPlatform.hpp"
#include "Services/RunningAppsMonitor.hpp"
#include "Services/SpaceMonitor.hpp"
#include "Views/ClockWidget.hpp"
#include "Views/MonospacedDigits.hpp"
#include "Views/SpaceIndicatorWidget.hpp"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace korvane {
namespace {

// Every installed face, proportional digits or not, gives a font whose ten digits are one width.
TEST(MonospacedDigitsTests, EveryFaceGivesDigitsOfOneWidthAtItsSizeAndWeight) {
    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty());
    for (const QString& family : families) {
        QFont font(family);
        font.setPixelSize(11);
        font.setWeight(QFont::DemiBold);
        const QFont digits = monospacedDigits(font);
        EXPECT_EQ(digits.pixelSize(), 11) << family.toStdString();
        EXPECT_EQ(digits.weight(), QFont::DemiBold) << family.toStdString();
        EXPECT_TRUE(digitsShareOneWidth(digits)) << family.toStdString();
    }
}

// The desktop's face, for as long as the object lives, is one whose "1" is narrower or wider than
// its "0" and its "8" (VL PGothic, which korvane installs for the pet's faces, has such digits).
class ProportionalDigitsFace {
public:
    ProportionalDigitsFace() : previous_(QApplication::font()) {
        for (const QString& family : QFontDatabase::families()) {
            QFont font(family);
            font.setPixelSize(30);
            const QFontMetricsF metrics(font);
            const double one = metrics.horizontalAdvance(QLatin1Char('1'));
            if (one != metrics.horizontalAdvance(QLatin1Char('0')) &&
                one != metrics.horizontalAdvance(QLatin1Char('8'))) {
                QApplication::setFont(QFont(family));
                family_ = family;
                return;
            }
        }
    }
    ~ProportionalDigitsFace() { QApplication::setFont(previous_); }
    ProportionalDigitsFace(const ProportionalDigitsFace&) = delete;
    ProportionalDigitsFace& operator=(const ProportionalDigitsFace&) = delete;

    const std::optional<QString>& family() const { return family_; }

private:
    QFont previous_;
    std::optional<QString> family_;
};

// The first column, from the left, in which two drawings of one size differ; their width when
// they are alike.
int firstDifferingColumn(const QImage& a, const QImage& b) {
    for (int x = 0; x < a.width(); ++x) {
        for (int y = 0; y < a.height(); ++y) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                return x;
            }
        }
    }
    return a.width();
}

// A line of text centred in its tile keeps every glyph before a changed digit where it was only
// when the digits are of one width: otherwise the whole line moves by the difference. So the two
// drawings first differ right of the tile's middle, where the changed digit is, not at the
// line's start.
void expectChangedDigitAloneMoves(QWidget& tile, const std::function<void()>& before,
                                  const std::function<void()>& after) {
    tile.resize(160, 64);
    before();
    const QImage first = tile.grab().toImage();
    after();
    const QImage second = tile.grab().toImage();
    ASSERT_EQ(first.size(), second.size());
    const int column = firstDifferingColumn(first, second);
    EXPECT_LT(column, first.width()) << "the two drawings show other digits";
    EXPECT_GT(column, first.width() / 2) << "the text before the changed digit moved";
}

DockStyle largeIcons() {
    DockStyle style = DockStyle::defaultStyle();
    style.iconSize = 64;
    return style;
}

TEST(MonospacedDigitsTests, theClocksTimeIsDrawnWithDigitsOfOneWidth) {
    const ProportionalDigitsFace face;
    ASSERT_TRUE(face.family()) << "no installed face has digits of differing widths";
    DesktopPlatform platform;
    DockWidget::ClockConfiguration config = DockWidget::ClockConfiguration::defaultConfiguration();
    config.showsDate = false;
    config.timeZoneIdentifier = "UTC";
    auto view = std::make_unique<ClockWidgetView>(config, largeIcons(), platform.scheduler());
    ClockWidgetView& clock = *view;
    ClockWidget tile(std::move(view));
    // 11:11 and then 11:00, 1 January 2024: the hour and the colon stay.
    expectChangedDigitAloneMoves(
        tile, [&] { clock.ticker().now = Date(1704107460); }, [&] { clock.ticker().now = Date(1704106800); });
    ASSERT_EQ(clock.timeString(), "11:00");
}

TEST(MonospacedDigitsTests, theSpaceReadoutIsDrawnWithDigitsOfOneWidth) {
    const ProportionalDigitsFace face;
    ASSERT_TRUE(face.family()) << "no installed face has digits of differing widths";
    DesktopPlatform platform;
    RunningAppsMonitor runningApps(platform.workspace(), platform.scheduler());
    SpaceMonitor& spaces = SpaceMonitor::shared();
    // A vertical dock stacks the two readouts, each centred on its own line: Space 1 of 1, then of
    // 8, changes the last digit of the first line alone.
    SpaceIndicatorWidget tile(
        std::make_unique<SpaceIndicatorWidgetView>(largeIcons(), Orientation::vertical, spaces, runningApps));
    spaces.activeSpaceNumber = 1;
    expectChangedDigitAloneMoves(
        tile, [&] { spaces.spaceCount = 1; }, [&] { spaces.spaceCount = 8; });
    spaces.spaceCount = 1;
}

} // namespace
} // namespace korvane
