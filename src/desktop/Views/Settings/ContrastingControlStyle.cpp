/*
 * Draws check boxes and checked push buttons so that their state shows against the palette, and
 * leaves other drawing to the base style. `apply` installs one shared style object on a widget; Qt
 * then calls the two draw overrides with the palette inside the option, so the colours are worked
 * out afresh at each paint. A checked button passes through both overrides, its panel in
 * `drawPrimitive` and its label in `drawControl`. Line edits take another path: their placeholder
 * is a palette colour, set through `setFollowingColor`.
 */
#include "Views/Settings/ContrastingControlStyle.hpp"

#include "Foundation/Color.hpp"
#include "Views/DockBackgroundPainter.hpp"
#include "Views/PaletteFollower.hpp"
#include "Views/TextStyleFont.hpp"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>
#include <algorithm>

namespace korvane {
namespace {

// The outline's opacity where it already shows: a quiet edge, as the desktop draws one.
constexpr double checkBoxOutlineOpacity = 0.35;
constexpr double checkBoxCornerRadius = 2;
constexpr double segmentCornerRadius = 4;

bool isChosenSegment(const QStyleOption* option) {
    return (option->state & QStyle::State_On) != 0;
}

} // namespace

void ContrastingControlStyle::apply(QWidget& widget) {
    static QPointer<ContrastingControlStyle> shared;
    if (shared.isNull()) {
        // `setStyle` takes no ownership, so the application object becomes the parent and deletes
        // the style. The `QPointer` then reads null. A `QApplication` must exist by now.
        shared = new ContrastingControlStyle;
        shared->setParent(qApp);
    }
    widget.setStyle(shared);
    if (qobject_cast<QLineEdit*>(&widget) != nullptr) {
        setFollowingColor(widget, {QPalette::PlaceholderText}, placeholderColor);
    }
}

// Of the two raised colours only the alpha is used. If the window called for 0.5 and the card for
// 0.6, the outline would be the text colour at 0.6.
QColor ContrastingControlStyle::checkBoxOutline(const QPalette& palette) {
    const Color text = DockBackgroundPainter::color(palette.color(QPalette::WindowText));
    const Color start = text.withAlphaComponent(checkBoxOutlineOpacity);
    // It must show over the window (grouped forms) and over a card's plate alike.
    const double opacity =
        std::max(start
                     .raisedToContrast(DockBackgroundPainter::color(palette.color(QPalette::Window)),
                                       Color::minimumShapeContrast)
                     .alpha,
                 start
                     .raisedToContrast(DockBackgroundPainter::color(palette.color(QPalette::Base)),
                                       Color::minimumShapeContrast)
                     .alpha);
    return DockBackgroundPainter::qColor(text.withAlphaComponent(opacity));
}

QColor ContrastingControlStyle::placeholderColor(const QPalette& palette) {
    const Color secondary = DockBackgroundPainter::color(secondaryLabelColor(palette));
    return DockBackgroundPainter::qColor(secondary.raisedToContrast(
        DockBackgroundPainter::color(palette.color(QPalette::Base)), Color::minimumTextContrast));
}

void ContrastingControlStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                            QPainter* painter, const QWidget* widget) const {
    // The base style is skipped here, so its own button panel isn't drawn along with the accent
    // fill.
    if (element == PE_PanelButtonCommand && isChosenSegment(option)) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(accentColor(option->palette));
        painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), segmentCornerRadius,
                                 segmentCornerRadius);
        painter->restore();
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element == PE_IndicatorCheckBox) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(checkBoxOutline(option->palette), 1));
        painter->setBrush(Qt::NoBrush);
        // A pen 1 wide straddles its path, so the half-pixel inset keeps it within the rectangle:
        // a 16-wide box gets a path from 0.5 to 15.5 and a stroke from 0 to 16.
        painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), checkBoxCornerRadius,
                                 checkBoxCornerRadius);
        painter->restore();
    }
}

void ContrastingControlStyle::drawControl(ControlElement element, const QStyleOption* option,
                                          QPainter* painter, const QWidget* widget) const {
    if (element == CE_PushButtonLabel && isChosenSegment(option)) {
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            // The option is const and belongs to the caller, so the title colour is changed on a
            // copy.
            QStyleOptionButton chosen = *button;
            chosen.palette.setColor(QPalette::ButtonText, option->palette.color(QPalette::HighlightedText));
            QProxyStyle::drawControl(element, &chosen, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

} // namespace korvane
