#include "SimulatedMac.hpp"
#include "Views/DockItemView.hpp"
#include "Views/Widgets/DockWidgetTooltip.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

// A tile with two named icons side by side and an unnamed gap between them.
class DockWidgetTooltipTest : public ::testing::Test {
protected:
    SimulatedMac mac;
    int changes = 0;
    DockWidgetTooltip tooltip{mac.loop(), [this] { ++changes; }};

    static constexpr Point onA{5, 5};
    static constexpr Point onB{25, 5};
    static constexpr Point inGap{15, 5};

    void SetUp() override {
        tooltip.setLookup([](Point point) -> std::optional<DockWidgetTooltip::Tip> {
            if (point.x < 10) {
                return DockWidgetTooltip::Tip{"A", Rect(0, 0, 10, 10)};
            }
            if (point.x >= 20) {
                return DockWidgetTooltip::Tip{"B", Rect(20, 0, 10, 10)};
            }
            return std::nullopt;
        });
    }

    std::optional<std::string> shownText() const {
        return tooltip.shown() ? std::optional(tooltip.shown()->text) : std::nullopt;
    }
};

TEST_F(DockWidgetTooltipTest, ATileNamesWhatThePointerRestsOnAfterTheRestADockItemWaits) {
    EXPECT_DOUBLE_EQ(HoverTooltipTimer::delay, DockItemView::tooltipDelay);
    tooltip.pointerMoved(onA);
    mac.loop().advance(0.3);
    // A move starts the rest again.
    tooltip.pointerMoved({6, 6});
    mac.loop().advance(0.3);
    EXPECT_EQ(shownText(), std::nullopt);
    EXPECT_EQ(changes, 0);
    mac.loop().advance(0.08);
    EXPECT_EQ(shownText(), "A");
    EXPECT_EQ(tooltip.shown()->frame, Rect(0, 0, 10, 10));
    EXPECT_EQ(changes, 1);

    // Shown already: it follows the pointer to the next icon at once, and stays put on the same one.
    tooltip.pointerMoved(onB);
    EXPECT_EQ(shownText(), "B");
    EXPECT_EQ(tooltip.shown()->frame, Rect(20, 0, 10, 10));
    tooltip.pointerMoved({26, 6});
    EXPECT_EQ(changes, 2);

    // Between the icons it goes, and the next icon waits its own rest.
    tooltip.pointerMoved(inGap);
    EXPECT_EQ(shownText(), std::nullopt);
    tooltip.pointerMoved(onA);
    mac.loop().advance(0.3);
    EXPECT_EQ(shownText(), std::nullopt);
    mac.loop().advance(0.08);
    EXPECT_EQ(shownText(), "A");
}

TEST_F(DockWidgetTooltipTest, LeavingOrANewContentEndsTheWaitAndHidesTheTooltip) {
    // Left before the rest was over: nothing shows later.
    tooltip.pointerMoved(onA);
    mac.loop().advance(0.3);
    tooltip.pointerLeft();
    mac.loop().advance(1);
    EXPECT_EQ(shownText(), std::nullopt);
    EXPECT_EQ(changes, 0);

    tooltip.pointerMoved(onA);
    mac.loop().advance(0.38);
    ASSERT_EQ(shownText(), "A");
    tooltip.pointerLeft();
    EXPECT_EQ(shownText(), std::nullopt);
    EXPECT_EQ(changes, 2);

    // A content that names nothing, or an empty name, shows nothing.
    tooltip.pointerMoved(onA);
    tooltip.setLookup([](Point) { return std::optional(DockWidgetTooltip::Tip{"", Rect(0, 0, 30, 10)}); });
    tooltip.pointerMoved(onA);
    mac.loop().advance(1);
    EXPECT_EQ(shownText(), std::nullopt);
    tooltip.setLookup({});
    tooltip.pointerMoved(onA);
    mac.loop().advance(1);
    EXPECT_EQ(shownText(), std::nullopt);
}

TEST_F(DockWidgetTooltipTest, ANewContentHidesTheShownTooltip) {
    tooltip.pointerMoved(onB);
    mac.loop().advance(0.38);
    ASSERT_EQ(shownText(), "B");
    tooltip.setLookup([](Point) {
        return std::optional(DockWidgetTooltip::Tip{"whole", Rect(0, 0, 30, 10)});
    });
    EXPECT_EQ(shownText(), std::nullopt);
    // And the new content waits a rest of its own.
    tooltip.pointerMoved(onB);
    EXPECT_EQ(shownText(), std::nullopt);
    mac.loop().advance(0.38);
    EXPECT_EQ(shownText(), "whole");
}

} // namespace
