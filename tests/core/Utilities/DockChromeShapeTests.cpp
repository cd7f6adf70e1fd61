/*
 * Pins the rounding helper and the corner radius rules of the dock's chrome. A radius follows from
 * the shape, the thickness and, for the custom shape alone, a configured value. The last test
 * fixes the raw values, display names and their order.
 */
#include "Foundation/Rounding.hpp"
#include "Utilities/DockChromeShape.hpp"

#include <cmath>
#include <gtest/gtest.h>

using namespace korvane;

TEST(DockChromeShape, NearestRoundsHalvesAwayFromZero) {
    const std::vector<std::pair<double, double>> cases = {
        {17.5, 18}, {-2.5, -3}, {44.5, 45}, {17.82, 18}, {16.2, 16}, {-0.4, 0}, {0, 0},
    };
    for (const auto& [x, expected] : cases) {
        EXPECT_EQ(nearest(x), expected) << x;
    }
}

TEST(DockChromeShape, CornerRadiusRules) {
    struct Case {
        DockChromeShape shape;
        double thickness;
        double configured;
        double expected;
    };
    const double nan = std::nan("");
    // Rounded takes 0.27 of the thickness and ignores the configured 20: 66 * 0.27 = 17.82 becomes
    // 18. Custom is held between 0 and half the thickness, so 50 becomes 33 and -5 becomes 0; NaN
    // also gives 0. A thickness of zero or less leaves no radius.
    const std::vector<Case> cases = {
        {DockChromeShape::rounded, 66, 20, 18}, // 17.82
        {DockChromeShape::rounded, 60, 20, 16}, // 16.2
        {DockChromeShape::rounded, 10, 0, 3},   // 2.7, under half the thickness
        {DockChromeShape::capsule, 66, 20, 33}, {DockChromeShape::square, 66, 20, 0},
        {DockChromeShape::custom, 66, 20, 20},  {DockChromeShape::custom, 66, 50, 33},
        {DockChromeShape::custom, 66, -5, 0},   {DockChromeShape::custom, 66, nan, 0},
        {DockChromeShape::rounded, 0, 20, 0},   {DockChromeShape::capsule, 0, 20, 0},
        {DockChromeShape::square, 0, 20, 0},    {DockChromeShape::custom, 0, 20, 0},
        {DockChromeShape::capsule, -10, 20, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.shape.cornerRadius(c.thickness, c.configured), c.expected)
            << c.shape.rawValue() << " thickness " << c.thickness << " configured " << c.configured;
        EXPECT_EQ(c.shape.shape(c.thickness, c.configured).cornerRadius, c.expected);
    }
    EXPECT_EQ(DockChromeShape::appleCornerRadius(66), 18);
    EXPECT_EQ(DockChromeShape::appleRadiusRatio, 0.27);
}

TEST(DockChromeShape, CasesRawValuesAndConfiguredRadius) {
    std::vector<std::tuple<std::string_view, std::string_view, bool>> cases;
    for (const auto shape : DockChromeShape::allCases()) {
        cases.emplace_back(shape.rawValue(), shape.displayName(), shape.usesConfiguredRadius());
    }
    // The extra parentheses keep the macro from splitting its argument at the commas within the
    // braces.
    EXPECT_EQ(cases, (decltype(cases){{"rounded", "Rounded (macOS)", false},
                                      {"capsule", "Capsule", false},
                                      {"square", "Square", false},
                                      {"custom", "Custom", true}}));
    EXPECT_EQ(DockChromeShape::fromRawValue("capsule"), DockChromeShape::capsule);
    // Lookup by raw value is case-sensitive.
    EXPECT_EQ(DockChromeShape::fromRawValue("Rounded"), std::nullopt);
}
