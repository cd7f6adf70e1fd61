#include "Views/MonospacedDigits.hpp"

#include <QFontDatabase>
#include <QFontMetricsF>

namespace korvane {

bool digitsShareOneWidth(const QFont& font) {
    const QFontMetricsF metrics(font);
    const double zero = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char digit = '1'; digit <= '9'; ++digit) {
        // The comparison is exact, so even a fraction of a pixel counts as a difference.
        if (metrics.horizontalAdvance(QLatin1Char(digit)) != zero) {
            return false;
        }
    }
    return true;
}

QFont monospacedDigits(const QFont& font) {
    if (digitsShareOneWidth(font)) {
        return font;
    }
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // pixelSize() is -1 for a font sized in points, so the size is copied in the unit the font
    // uses.
    if (font.pixelSize() > 0) {
        fixed.setPixelSize(font.pixelSize());
    } else {
        fixed.setPointSizeF(font.pointSizeF());
    }
    fixed.setWeight(font.weight());
    return fixed;
}

} // namespace korvane
