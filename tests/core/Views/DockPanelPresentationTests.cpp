/*
 * Checks how a dock's expansion, open folder and drag flag start, change together and tell their
 * subscribers. Tests that count announcements set the starting state first and attach the counters
 * afterwards, so the set-up is not counted. The two ways of changing a value differ: an operation
 * that would change nothing stays silent, while a plain assignment is announced even when the
 * value is equal.
 */
#include "Views/DockPanelPresentation.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

// Counts every announcement of the three properties after subscribing.
struct Announcements {
    // The sinks capture this, so the object has to stay where it was built; a copy would leave
    // them counting into the first one.
    explicit Announcements(DockPanelPresentation& p) {
        p.isExpanded.sink([this](bool) { ++expanded; }).store(handles);
        p.openFolderItemID.sink([this](const std::optional<Uuid>&) { ++openFolder; }).store(handles);
        p.isBeingDragged.sink([this](bool) { ++dragged; }).store(handles);
        expanded = openFolder = dragged = 0; // the current values handed over on subscribing
    }
    int expanded = 0;
    int openFolder = 0;
    int dragged = 0;
    std::vector<Cancellable> handles;
};

TEST(DockPanelPresentation, StartsWithTheGivenExpansionNoOpenFolderAndNoDrag) {
    for (bool expanded : {false, true}) {
        DockPanelPresentation p(expanded);
        EXPECT_EQ(*p.isExpanded, expanded);
        EXPECT_EQ(*p.openFolderItemID, std::nullopt);
        EXPECT_FALSE(*p.isBeingDragged);
    }
}

TEST(DockPanelPresentation, CollapsingClosesTheOpenFolderAndExpandingDoesNotReopenIt) {
    DockPanelPresentation p(true);
    const Uuid stack = Uuid::random();
    p.openFolderItemID = stack;
    Announcements seen(p);

    p.toggleExpansion();
    EXPECT_FALSE(*p.isExpanded);
    EXPECT_EQ(*p.openFolderItemID, std::nullopt);
    EXPECT_EQ(seen.expanded, 1);
    EXPECT_EQ(seen.openFolder, 1);

    // Collapsing dropped the folder instead of remembering it, so the second toggle has nothing to
    // restore and the folder count stays at 1.
    p.toggleExpansion();
    EXPECT_TRUE(*p.isExpanded);
    EXPECT_EQ(*p.openFolderItemID, std::nullopt);
    EXPECT_EQ(seen.openFolder, 1);
}

TEST(DockPanelPresentation, OperationsThatChangeNothingTellNobody) {
    const Uuid stack = Uuid::random();
    DockPanelPresentation collapsed(false);
    collapsed.openFolderItemID = stack;
    Announcements seenCollapsed(collapsed);
    collapsed.collapse();
    EXPECT_EQ(*collapsed.openFolderItemID, stack) << "collapsing a collapsed dock leaves the folder open";
    EXPECT_EQ(seenCollapsed.expanded + seenCollapsed.openFolder, 0);

    DockPanelPresentation expanded(true);
    Announcements seenExpanded(expanded);
    expanded.expand();
    EXPECT_EQ(seenExpanded.expanded + seenExpanded.openFolder + seenExpanded.dragged, 0);
}

TEST(DockPanelPresentation, EveryAssignmentIsAnnouncedEvenWhenEqual) {
    DockPanelPresentation p(true);
    Announcements seen(p);
    p.isBeingDragged = false;
    p.isExpanded = true;
    EXPECT_EQ(seen.dragged, 1);
    EXPECT_EQ(seen.expanded, 1);
}

} // namespace
