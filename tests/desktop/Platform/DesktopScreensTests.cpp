/*
 * Compares the screens reported by the platform layer with Qt's own, after their frames are
 * converted to a space whose y axis starts at the primary screen's bottom edge; it needs a running
 * QGuiApplication with at least one screen.
 */
#include "Platform/DesktopScreens.hpp"
#include "Platform/ScreenSpace.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

using namespace korvane;

TEST(DesktopScreens, ReportsQtsScreensInTheBottomLeftSpaceUnderAStableNumber) {
    NotificationCenter notifications;
    const DesktopScreens screens(notifications, nullptr);
    const auto all = screens.screens();
    ASSERT_EQ(all.size(), static_cast<std::size_t>(QGuiApplication::screens().size()));
    ASSERT_FALSE(all.empty());

    const QScreen& primary = *QGuiApplication::primaryScreen();
    const Screen& first = all.front(); // the primary screen comes first, as the menu bar's screen
    EXPECT_EQ(first.frame, ScreenSpace::fromQt(QRectF(primary.geometry())));
    EXPECT_DOUBLE_EQ(first.frame.minY(), 0); // its bottom edge is y = 0
    EXPECT_EQ(first.localizedName, primary.name().toStdString());
    const auto* number = first.deviceDescription.at("NSScreenNumber").get<std::int64_t>();
    // The number is read as a 64-bit integer through a pointer, which must not be null before the
    // dereference below.
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(static_cast<std::uint32_t>(*number), screens.mainDisplayId());
    EXPECT_EQ(DesktopScreens::displayNumber(primary), DesktopScreens::displayNumber(primary));
    EXPECT_NE(DesktopScreens::displayNumber(primary), 0u);
    EXPECT_EQ(screens.mainScreen(), first);
}
