/*
 * Answers three system colours by reading one role each from the application's palette and
 * converting it to the program's own colour type.
 */
#include "Platform/DesktopSystemAppearance.hpp"

#include "Views/DockBackgroundPainter.hpp"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

namespace korvane {
namespace {

Color paletteColor(QPalette::ColorRole role) {
    // The Active group is named, so the answer does not depend on the palette's current group.
    return DockBackgroundPainter::color(QGuiApplication::palette().color(QPalette::Active, role));
}

} // namespace

Color DesktopSystemAppearance::windowBackgroundColor() const {
    return paletteColor(QPalette::Window);
}

Color DesktopSystemAppearance::controlAccentColor() const {
    return paletteColor(QPalette::Highlight);
}

Color DesktopSystemAppearance::labelColor() const {
    return paletteColor(QPalette::WindowText);
}

} // namespace korvane
