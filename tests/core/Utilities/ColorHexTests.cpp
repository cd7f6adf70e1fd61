/*
 * Pins the conversion between hex text and colours in both directions. The first test covers
 * parsing and its rejections, the second covers writing and ends with a round trip. Some inputs of
 * the writing test come from the parser, so a change in parsing can fail both.
 */
#include "Foundation/Color.hpp"

#include <cmath>
#include <gtest/gtest.h>

using namespace korvane;

TEST(ColorHex, ReadsSixOrEightDigitsBetweenNumberSigns) {
    struct Case {
        const char* text;
        std::optional<Color> expected;
    };
    const Color grey{0x1C / 255.0, 0x1C / 255.0, 0x1E / 255.0, 1};
    // Number signs are dropped at the ends only, so "##1C1C1E#" parses and "#1C#C1E" does not. The
    // rest must be exactly six or eight hex digits. "+1C1C1E8" and "-0000001" are eight characters
    // long, so they pass a length check and fail only on the sign.
    const std::vector<Case> cases = {
        {"#1C1C1E", grey},
        {"1c1c1e", grey},
        {"##1C1C1E#", grey},
        {"#1C1C1E80", grey.withAlphaComponent(128.0 / 255)},
        {"FFFFFFFF", Color{1, 1, 1, 1}},
        {"#000000", Color{0, 0, 0, 1}},
        {"#FFF", std::nullopt},
        {"#1C1C1E8", std::nullopt},
        {"#1C1C1E8000", std::nullopt},
        {" #1C1C1E", std::nullopt},
        {"#1C1C1E ", std::nullopt},
        {"#GG0000", std::nullopt},
        {"#1C#C1E", std::nullopt},
        {"0x1C1C1E", std::nullopt},
        {"+1C1C1E8", std::nullopt},
        {"-0000001", std::nullopt},
        {"1C1C 1E", std::nullopt},
        {"", std::nullopt},
        {"###", std::nullopt},
    };
    for (const auto& c : cases) {
        // The quotes make leading and trailing blanks visible in a failure message.
        EXPECT_EQ(Color::fromHex(c.text), c.expected) << '"' << c.text << '"';
    }
}

TEST(ColorHex, WritesSixUpperCaseDigitsWithoutOpacity) {
    struct Case {
        Color color;
        const char* text;
    };
    const std::vector<Case> cases = {
        {Color::fromHex("#3a3a3c").value(), "#3A3A3C"},
        {Color::fromHex("#3A3A3C80").value(), "#3A3A3C"},
        {Color{0.5, 0.25, 1, 1}, "#8040FF"}, // 127.5 and 63.75 round to 128 and 64
        {Color{1, 1, 1, 0.5}, "#FFFFFF"},
        // Components outside 0...1 are clamped so the text keeps two digits per component.
        {Color{1.5, -0.2, std::nan(""), 1}, "#FF0000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.color.hexString(), c.text);
    }
    for (const auto& theme : {"#F5F5F7", "#0B1020", "#FF2D95"}) {
        EXPECT_EQ(Color::fromHex(theme)->hexString(), theme);
    }
}
