#pragma once

#include <QProxyStyle>

class QWidget;

namespace korvane {

// The desktop's own style for the settings' controls, except where a palette (a dark one above
// all) would hide what they show: a check box's outline stands out from the window and the card
// behind it, and the chosen segment of a segmented picker is filled with the accent colour, its
// title in the colour of selected text.
class ContrastingControlStyle : public QProxyStyle {
public:
    // Draws `widget` in the one shared style; a text field's placeholder also stands out from the
    // field, in every palette.
    static void apply(QWidget& widget);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;

    // The outline of a check box over `palette`'s window and base colours.
    static QColor checkBoxOutline(const QPalette& palette);
    // A text field's placeholder over `palette`'s base colour.
    static QColor placeholderColor(const QPalette& palette);

private:
    ContrastingControlStyle() = default;
};

} // namespace korvane
