#include "Platform/DesktopSystemAppearance.hpp"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

namespace korvane {
namespace {

Color paletteColor(QPalette::ColorRole role) {
    const QColor color = QGuiApplication::palette().color(QPalette::Active, role).toRgb();
    return {color.redF(), color.greenF(), color.blueF(), color.alphaF()};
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
