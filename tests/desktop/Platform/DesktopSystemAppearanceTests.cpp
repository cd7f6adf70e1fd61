/*
 * Sets a new application palette after the appearance object exists and checks that its colours
 * come from the current palette, not from the one at construction.
 */
#include "Platform/DesktopSystemAppearance.hpp"

#include <QGuiApplication>
#include <QPalette>
#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(DesktopSystemAppearance, followsAChangeOfTheDesktopPaletteAtTheNextRead) {
    const QPalette original = QGuiApplication::palette();
    DesktopSystemAppearance appearance;
    QPalette changed = original;
    changed.setColor(QPalette::Window, QColor(10, 20, 30));
    changed.setColor(QPalette::Highlight, QColor(0, 122, 255));
    changed.setColor(QPalette::WindowText, QColor(255, 255, 255, 51));
    QGuiApplication::setPalette(changed);

    EXPECT_EQ(appearance.windowBackgroundColor().hexString(), "#0A141E");
    EXPECT_EQ(appearance.controlAccentColor().hexString(), "#007AFF");
    EXPECT_EQ(appearance.labelColor().hexString(), "#FFFFFF");
    // 51 of 255 is 0.2; the hex string above leaves the alpha out.
    EXPECT_NEAR(appearance.labelColor().alpha, 0.2, 1e-6);
    // The palette belongs to the whole application, so later tests would see the change.
    QGuiApplication::setPalette(original);
}

} // namespace
} // namespace korvane
