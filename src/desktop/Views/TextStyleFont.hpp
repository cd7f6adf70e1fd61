#pragma once

#include "Views/SystemColor.hpp"
#include "Views/TextStyle.hpp"

#include <QColor>
#include <QFont>
#include <QPalette>

class QWidget;

namespace korvane {

// The text styles and label colours as this desktop draws them.

// `style`'s font, sized from `body`, the font of body text.
QFont textStyleFont(TextStyle style, const QFont& body);
// Gives `widget` the font of `style`, sized from the application's font for widgets of its kind,
// so that setting it again does not compound.
void setTextStyle(QWidget& widget, TextStyle style);

// The accent colour: the desktop's highlight.
QColor accentColor(const QPalette& palette);
// The colour of a button's title and symbol.
QColor buttonTextColor(const QPalette& palette);
// The secondary label colour: the window's text, faded as far as it stays readable on the window.
QColor secondaryLabelColor(const QPalette& palette);
// Draws `widget`'s text in the secondary label colour, also after its palette changes.
void setSecondaryStyle(QWidget& widget);
// The tertiary label colour: the window's text, fainter than the secondary where the window leaves
// room for it.
QColor tertiaryLabelColor(const QPalette& palette);
// The system's named colour in the scheme `palette` shows, readable as text on its window.
QColor systemTextColor(SystemColor::Name name, const QPalette& palette);
// The same for a symbol, which needs less contrast than text to show.
QColor systemSymbolColor(SystemColor::Name name, const QPalette& palette);

} // namespace korvane
