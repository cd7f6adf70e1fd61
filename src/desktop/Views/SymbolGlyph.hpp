#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <string_view>

namespace korvane {

// The image of each named symbol: the desktop icon theme's symbolic icon where one fits, else the
// symbol's glyph in the font that comes with the desktop (DejaVu Sans), so every listed symbol
// has an image whatever theme the desktop chose.

// `side` pixels square, in the theme's own colours (a glyph is black); a null image for a name
// that is not listed.
QImage symbolImage(std::string_view name, int side);
// The symbol in one colour, as text is drawn: what labels, buttons and plates show.
QImage tintedSymbolImage(std::string_view name, int side, const QColor& color);
// `side` device-independent pixels square on a display of that pixel ratio.
QPixmap symbolPixmap(std::string_view name, double side, const QColor& color, double devicePixelRatio);
// For buttons and menus: the symbol in `color` at the sizes they ask for, and in `disabledColor`
// while the button or entry is disabled.
QIcon symbolIcon(std::string_view name, const QColor& color, const QColor& disabledColor);

} // namespace korvane
