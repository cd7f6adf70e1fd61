#include "Views/TextStyle.hpp"

#include <gtest/gtest.h>

namespace korvane {
namespace {

double scale(TextStyle style) {
    return textStyleMetrics(style).scale;
}

// Hosts size every style from their own body font, so what matters is how the styles compare.
TEST(TextStyleTest, captionsAreSmallerThanCalloutsWhichAreSmallerThanTheBodyAndTitlesAreLarger) {
    EXPECT_DOUBLE_EQ(scale(TextStyle::body), 1.0);
    EXPECT_LT(scale(TextStyle::caption2), scale(TextStyle::callout));
    EXPECT_LT(scale(TextStyle::caption), scale(TextStyle::callout));
    EXPECT_LT(scale(TextStyle::callout), scale(TextStyle::body));
    EXPECT_LT(scale(TextStyle::body), scale(TextStyle::title2));
    EXPECT_LT(scale(TextStyle::title2), scale(TextStyle::title));
    EXPECT_LT(scale(TextStyle::title), scale(TextStyle::largeTitle));
    // The headline is the body's size, in bold; no other style is bold.
    EXPECT_DOUBLE_EQ(scale(TextStyle::headline), 1.0);
    EXPECT_TRUE(textStyleMetrics(TextStyle::headline).bold);
    EXPECT_FALSE(textStyleMetrics(TextStyle::caption2).bold);
    EXPECT_FALSE(textStyleMetrics(TextStyle::body).bold);
}

} // namespace
} // namespace korvane
