#include "Views/Settings/SegmentedPicker.hpp"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(SegmentedPickerTest, sharesTheWidthAskedForUntilALabelWouldTouchItsBordersThenSizesEachToItsLabel) {
    struct Case {
        const char* name;
        double requested;
        std::vector<double> labels;
        std::vector<double> segments;
    };
    const double padding = SegmentedPicker::labelPadding;
    const Case cases[] = {
        {"labels that fit share it equally", 220, {30, 70}, {110, 110}},
        {"exactly the padding", 2 * (70 + 2 * padding), {30, 70}, {70 + 2 * padding, 70 + 2 * padding}},
        // Three segments of 220: "Transparent" at 72 would leave 0.5 on either side; sized to their
        // labels they need 34 + 72 + 70 + 60 = 236.
        {"labels that need more than asked", 220, {34, 72, 70}, {54, 92, 90}},
        // One label of 100 is too wide for a quarter of 260, but all four need only 240: the other
        // 20 is shared out.
        {"one wide label among short ones", 260, {100, 20, 20, 20}, {125, 45, 45, 45}},
        {"no labels", 180, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto widths = SegmentedPicker::segmentWidths(c.requested, c.labels);
        ASSERT_EQ(widths.size(), c.segments.size());
        double total = 0;
        for (std::size_t i = 0; i < widths.size(); ++i) {
            EXPECT_DOUBLE_EQ(widths[i], c.segments[i]) << i;
            total += c.segments[i];
        }
        EXPECT_DOUBLE_EQ(SegmentedPicker::width(c.requested, c.labels),
                         c.labels.empty() ? c.requested : total);
    }
}

} // namespace
} // namespace korvane
