#include "Views/Settings/SegmentedPicker.hpp"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(SegmentedPickerTest, keepsTheWidthAskedForUnlessTheWidestLabelWouldTouchItsBorders) {
    struct Case {
        const char* name;
        double requested;
        std::vector<double> labels;
        double width;
    };
    const double padding = SegmentedPicker::labelPadding;
    const Case cases[] = {
        {"labels that fit", 220, {30, 70}, 220},
        {"exactly the padding", 2 * (70 + 2 * padding), {30, 70}, 2 * (70 + 2 * padding)},
        // Three segments share 220: the widest label of 72 would leave 0.5 on either side.
        {"one label too wide", 220, {34, 72, 70}, 3 * (72 + 2 * padding)},
        {"no labels", 180, {}, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(SegmentedPicker::width(c.requested, c.labels), c.width);
    }
}

} // namespace
} // namespace korvane
