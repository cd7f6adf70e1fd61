/*
 * Checks the identifiers, titles and equality of window preview cards. A card stands for a whole
 * window or for one tab of it, and both are built here from the same kind of sample window.
 */
#include "Models/PreviewItem.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

SystemWindow window(std::uint32_t id, std::string title, std::string owner = "Editor") {
    return {id, 42, "com.example.editor", std::move(owner), std::move(title), Rect(0, 0, 100, 50), true};
}

} // namespace

TEST(PreviewItem, IdentifiersOfWindowsAndTabs) {
    const SystemWindow w = window(812, "Doc");
    EXPECT_EQ(PreviewItem::windowItem(w).id, "w-812");
    EXPECT_EQ(PreviewItem::tab(w, 2, "Tab", AXUIElement{9}).id, "w-812-t-2");
    EXPECT_EQ(PreviewItem::tab(w, 0, "Tab", AXUIElement{9}).id, "w-812-t-0");
    EXPECT_EQ(PreviewItem::windowItem(w).tabIndex, std::nullopt);
    EXPECT_EQ(PreviewItem::tab(w, 2, "Tab", AXUIElement{9}).windowID(), 812u);
}

TEST(PreviewItem, DisplayTitleSkipsEmptyTexts) {
    // The title falls from tab title to window title to owner name, skipping empty texts: "" and
    // "" end at "Editor".
    EXPECT_EQ(PreviewItem::tab(window(1, "Window"), 0, "Tab", AXUIElement{9}).displayTitle(), "Tab");
    EXPECT_EQ(PreviewItem::tab(window(1, "Window"), 0, "", AXUIElement{9}).displayTitle(), "Window");
    EXPECT_EQ(PreviewItem::tab(window(1, ""), 0, "", AXUIElement{9}).displayTitle(), "Editor");
    EXPECT_EQ(PreviewItem::windowItem(window(1, "")).displayTitle(), "Editor");
    EXPECT_EQ(window(1, "").displayTitle(), "Editor");
}

TEST(SystemWindow, EqualityComparesEveryFieldAndFramesAsRectangles) {
    EXPECT_NE(window(5, "A"), window(5, "B"));
    EXPECT_EQ(window(5, "A").id(), window(5, "B").id());

    SystemWindow flipped = window(5, "A");
    // Starting at (100, 50) and running back by 100 and 50, this covers the same area as (0, 0,
    // 100, 50), so the windows are equal.
    flipped.frame = Rect(100, 50, -100, -50);
    EXPECT_EQ(flipped, window(5, "A"));
    EXPECT_NE(PreviewItem::windowItem(window(5, "A")), PreviewItem::windowItem(window(5, "B")));
}
