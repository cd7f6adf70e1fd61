/*
 * Tests the overlay's view without a controller: its grid, selection, clicks and thumbnails. A
 * view asks the simulated source for windows when it appears, and the answers come in two rounds
 * of the loop, first the list and then the thumbnails. Layout is a plain value computed from a
 * given size, so cell frames and contents can be checked without drawing. Closing is seen only
 * through the callback handed to the view, which here does no more than count.
 */
#include "SimAltTabWindowSource.hpp"
#include "SimImages.hpp"
#include "SimulatedMac.hpp"
#include "Views/WindowPreview/AltTabOverlayView.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

using Thumbnail = AltTabWindowSource::Thumbnail;

// The default frame is large enough for the view to list the window; tests pass a smaller one, or
// an empty title, to have it left out.
SystemWindow window(std::uint32_t id, const std::string& title, Rect frame = Rect(0, 0, 800, 600)) {
    return SystemWindow{id, 10, "org.example.Editor", "Editor", title, frame, true};
}

class AltTabOverlayViewTest : public ::testing::Test {
protected:
    // appear() starts the loading, so the returned view is still empty until the loop runs. The
    // callback captures the fixture and must not be called after the test ends.
    std::shared_ptr<AltTabOverlayView> open() {
        auto view = std::make_shared<AltTabOverlayView>(source, [this] { ++dismissed; });
        view->appear();
        return view;
    }

    SimulatedMac mac;
    SimAltTabWindowSource source{mac.scheduler()};
    int dismissed = 0;
};

} // namespace

TEST(AltTabOverlayViewGrid, AsManyAdaptiveColumnsAsFitEachBetweenTheirBounds) {
    struct Row {
        double available;
        std::size_t columns;
    };
    // Columns are at least 160 wide with gaps of 12, so n columns need 172n - 12: two need 332 and
    // three need 504, while 331 still gives one. For 1392, (1392 + 12) / 172 is about 8.2, hence
    // 8. Widths below 160 still give one column, so the count is never 0.
    const Row rows[] = {{0, 1}, {159, 1}, {160, 1}, {331, 1}, {332, 2}, {504, 3}, {1392, 8}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.available);
        EXPECT_EQ(AltTabOverlayView::columnCount(row.available), row.columns);
    }
}

TEST_F(AltTabOverlayViewTest, BeforeTheListArrivesOnlyTheEmptyTextShows) {
    source.windows = {window(1, "One")};
    const auto view = open();
    const auto layout = view->layout({1440, 900});
    EXPECT_TRUE(layout.showsNoWindowsText);
    EXPECT_TRUE(layout.cells.empty());
    mac.loop().runPending();
    EXPECT_FALSE(view->layout({1440, 900}).showsNoWindowsText);
}

TEST_F(AltTabOverlayViewTest, KeepsEligibleWindowsInTheirOrderAndLaysThemOutRowByRowCentred) {
    // Window 2 has no title and window 4 is only 50 by 50, so both are left out. Windows 1, 3 and
    // 5 remain in source order, which puts ID 3 at index 1.
    source.windows = {window(1, "One"), window(2, ""), window(3, "Three"),
                      window(4, "Small", Rect(0, 0, 50, 50)), window(5, "Five")};
    const auto view = open();
    mac.loop().runPending();
    ASSERT_EQ(view->windows().size(), 3u);
    EXPECT_EQ(view->windows()[1].windowID, 3u);

    // 380 wide: 332 available, two columns of 160 between 24-point insets.
    const auto layout = view->layout({380, 900});
    ASSERT_EQ(layout.columns, 2u);
    EXPECT_EQ(layout.columnWidth, 160);
    ASSERT_EQ(layout.cells.size(), 3u);
    EXPECT_EQ(layout.cells[0].frame, Rect(24, 24, 160, AltTabOverlayView::cellHeight));
    // The second column starts at 24 + 160 + 12 = 196. The third cell wraps to the next row, one
    // cell height and a gap of 12 further down.
    EXPECT_EQ(layout.cells[1].frame.origin, (Point{196, 24}));
    EXPECT_EQ(layout.cells[2].frame.origin, (Point{24, 24 + AltTabOverlayView::cellHeight + 12}));
    EXPECT_TRUE(layout.cells[0].isSelected);
    EXPECT_EQ(layout.contentHeight, 48 + 2 * AltTabOverlayView::cellHeight + 12);
    EXPECT_EQ(AltTabOverlayView::cellAt(layout, {200, 30}), 1u);
    // The first cell ends at 184 and the second starts at 196, so x 190 hits neither.
    EXPECT_EQ(AltTabOverlayView::cellAt(layout, {190, 30}), std::nullopt) << "the gap between columns";

    // One column narrower than the room: it grows to at most 200 and sits in the middle.
    const auto narrow = view->layout({379, 900});
    EXPECT_EQ(narrow.columns, 1u);
    EXPECT_EQ(narrow.columnWidth, 200);
    // 379 less two insets of 24 leaves 331. The 131 left over beside the column is halved, so x is
    // 24 + 65.5 = 89.5.
    EXPECT_EQ(narrow.cells[0].frame.origin.x, 24 + (331 - 200) / 2.0);
}

TEST_F(AltTabOverlayViewTest, SelectionWrapsBothWaysAndOneWindowStaysPut) {
    source.windows = {window(1, "One"), window(2, "Two"), window(3, "Three")};
    const auto view = open();
    mac.loop().runPending();
    // true steps backwards: from 0 it wraps to 2, and the forward step then wraps from 2 to 0.
    view->selectNext(true);
    EXPECT_EQ(view->selectedIndex(), 2u);
    view->selectNext(false);
    EXPECT_EQ(view->selectedIndex(), 0u);

    source.windows = {window(1, "One")};
    const auto single = open();
    mac.loop().runPending();
    single->selectNext(false);
    single->selectNext(true);
    EXPECT_EQ(single->selectedIndex(), 0u);
}

TEST_F(AltTabOverlayViewTest, ClickingACellSelectsFocusesAndClosesInOneGo) {
    source.windows = {window(1, "One"), window(2, "Two")};
    const auto view = open();
    mac.loop().runPending();
    view->chooseCell(1);
    EXPECT_EQ(view->selectedIndex(), 1u);
    ASSERT_EQ(source.focused.size(), 1u);
    EXPECT_EQ(source.focused[0].windowID, 2u);
    EXPECT_EQ(dismissed, 1);
    // A background click closes without focusing, so the focused list stays at one entry while the
    // callback count rises to 2.
    view->clickBackground();
    EXPECT_EQ(source.focused.size(), 1u);
    EXPECT_EQ(dismissed, 2);
}

TEST_F(AltTabOverlayViewTest, ThumbnailsFillInAndTheNoticeWaitsForEveryAnswer) {
    source.windows = {window(1, "One"), window(2, "Two"), window(3, "Three")};
    source.thumbnails[1] = Thumbnail{Thumbnail::Kind::image, SimImages::solid(320, 100, 0x336699FF)};
    // Thumbnails are keyed by window ID. Window 3 gets no entry, yet it shows as unavailable
    // below, because one denied answer marks the whole view as denied.
    source.thumbnails[2] = Thumbnail{Thumbnail::Kind::screenRecordingDenied, {}};
    const auto view = open();
    mac.loop().runPending(); // the list
    mac.loop().runPending(); // the thumbnails
    ASSERT_NE(view->thumbnail(1), nullptr);
    EXPECT_TRUE(view->screenRecordingDenied());
    const auto layout = view->layout({1440, 900});
    ASSERT_TRUE(layout.screenRecordingNotice.has_value());
    EXPECT_EQ(*layout.screenRecordingNotice, Rect(24, 24, 1392, AltTabOverlayView::noticeRowHeight));
    EXPECT_EQ(layout.scrollArea.origin.y, 24 + AltTabOverlayView::noticeRowHeight);
    EXPECT_EQ(layout.cells[0].content, AltTabOverlayView::ThumbnailContent::image);
    // 320 × 100 fits 155 × 95 as 155 × 48.4, centred in the 160 × 100 area.
    ASSERT_TRUE(layout.cells[0].imageFrame.has_value());
    EXPECT_DOUBLE_EQ(layout.cells[0].imageFrame->size.width, 155);
    // The width is the tighter limit: 155 / 320 = 0.484375, and 100 times that is 48.4375.
    EXPECT_DOUBLE_EQ(layout.cells[0].imageFrame->size.height, 48.4375);
    EXPECT_EQ(layout.cells[1].content, AltTabOverlayView::ThumbnailContent::unavailable);
    EXPECT_EQ(layout.cells[2].content, AltTabOverlayView::ThumbnailContent::unavailable);
    view->openSystemSettings();
    EXPECT_EQ(source.settingsOpenings, 1);
}

// The source has no thumbnail for this window, just as for window 3 in the test before, but
// nothing was denied. The cell therefore stays in progress instead of turning unavailable.
TEST_F(AltTabOverlayViewTest, AnUncapturableThumbnailKeepsItsSpinnerWhileGranted) {
    source.windows = {window(1, "One")};
    const auto view = open();
    mac.loop().runPending();
    mac.loop().runPending();
    EXPECT_FALSE(view->screenRecordingDenied());
    EXPECT_EQ(view->layout({1440, 900}).cells[0].content, AltTabOverlayView::ThumbnailContent::progress);
}

TEST_F(AltTabOverlayViewTest, AViewClosedBeforeItsListArrivesIgnoresIt) {
    source.windows = {window(1, "One")};
    // Drops the test's only reference while the list is still on its way. The two loop rounds then
    // deliver whatever was queued, which must not touch the released view or call its callback.
    open().reset();
    mac.loop().runPending();
    mac.loop().runPending();
    EXPECT_EQ(dismissed, 0);
}
