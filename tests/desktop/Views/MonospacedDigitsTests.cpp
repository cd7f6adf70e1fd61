#include "Views/MonospacedDigits.hpp"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>
#include <gtest/gtest.h>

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
        const QFontMetricsF metrics(digits);
        const double zero = metrics.horizontalAdvance(QLatin1Char('0'));
        for (char digit = '1'; digit <= '9'; ++digit) {
            EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char(digit)), zero) << family.toStdString() << digit;
        }
    }
}

} // namespace
} // namespace korvane
