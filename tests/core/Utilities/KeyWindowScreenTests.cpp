#include "Utilities/KeyWindowScreen.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

Screen screenAt(const Rect& frame) {
    Screen screen;
    screen.frame = frame;
    screen.visibleFrame = frame;
    return screen;
}

// A wide display and, to its right, a smaller one whose bottom edges line up.
const std::vector<Screen> displays{screenAt(Rect(0, 0, 1920, 1080)), screenAt(Rect(1920, 0, 1280, 1024))};

TEST(KeyWindowScreen, TheMainScreenIsTheOneShowingMostOfTheKeyWindow) {
    struct Case {
        const char* name;
        std::optional<Rect> keyWindow;
        std::optional<int> holder;
    };
    const Case cases[] = {
        {"no key window", std::nullopt, std::nullopt},
        {"wholly on the first", Rect(100, 100, 800, 600), 0},
        {"wholly on the second", Rect(2000, 100, 800, 600), 1},
        // Its origin is on the first display, most of it on the second.
        {"straddling, mostly on the second", Rect(1800, 100, 800, 600), 1},
        {"straddling, mostly on the first", Rect(1400, 100, 800, 600), 0},
        {"split evenly: the earlier display", Rect(1520, 100, 800, 600), 0},
        // Above the shorter display's top, right of the wider one: in the gap of the layout.
        {"in the gap above the second", Rect(2000, 1030, 400, 40), std::nullopt},
        {"beside every display", Rect(3300, 100, 400, 300), std::nullopt},
        {"touching the second's edge only", Rect(3200, 100, 400, 300), std::nullopt},
        // A frame given with a negative size is the same rectangle.
        {"negative size", Rect(2800, 700, -800, -600), 1},
    };
    for (const Case& c : cases) {
        const auto main = KeyWindowScreen::holding(displays, c.keyWindow);
        EXPECT_EQ(main.has_value(), c.holder.has_value()) << c.name;
        if (main && c.holder) {
            EXPECT_EQ(main->frame, displays[static_cast<std::size_t>(*c.holder)].frame) << c.name;
        }
    }
    EXPECT_FALSE(KeyWindowScreen::holding({}, Rect(0, 0, 100, 100)).has_value());
}

} // namespace
