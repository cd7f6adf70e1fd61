/*
 * Checks how the shared presenter shows, moves, replaces and hides the window preview panel beside
 * a dock icon. A show first waits for the application's window count, which arrives when the
 * simulated loop advances; until then a hide or a newer show can overtake it. Hiding runs in two
 * stages, a delay of 0.25 seconds and then a fade of 0.1, and several tests step the clock into
 * one of them. The simulated panel records its frame and a list of events, so tests can tell a
 * panel that was merely brought forward from one that was shown anew.
 */
#include "PreviewFixture.hpp"
#include "Views/WindowPreview/PreviewPopoverModel.hpp"

#include <algorithm>
#include <gmock/gmock.h>

using namespace korvane;
using namespace korvane::testing;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The centre of this icon is at x 722 and its top edge at y 54. The frames expected below follow
// from these two numbers.
const Rect anchor(700, 10, 44, 44);

class FloatingDockPreviewPresenterTest : public PreviewFixture {
protected:
    FloatingDockPreviewPresenter& presenter = FloatingDockPreviewPresenter::shared();
    SimPreviewPanelWindow& window = mac.shellHost().previewPanel;

    bool logged(const std::string& message) { return mac.log().contains(message); }

    // advance(0) moves no time but runs the work that is due, which delivers the window count and
    // completes the show.
    void showEditor() {
        presenter.showDorezOroz(editorItem(), anchor, DockEdge::bottom);
        mac.loop().advance(0);
    }
};

TEST_F(FloatingDockPreviewPresenterTest, ShowsOneCardPerWindowAboveTheIconAndLogsIt) {
    addWindow(1, "Notes");
    addWindow(2, "Draft");
    showEditor();
    ASSERT_TRUE(window.isVisible());
    // Two cards are 474 wide, so centring on the icon gives x = 722 - 237 = 485. The panel sits 12
    // above the icon's top edge: 54 + 12 = 66.
    EXPECT_EQ(window.frame(), Rect(485, 66, 474, 184));
    ASSERT_NE(presenter.previewModel(), nullptr);
    EXPECT_TRUE(presenter.previewModel()->isRefreshing());
    EXPECT_EQ(presenter.currentKey(), "/Applications/Editor.app");
    EXPECT_TRUE(logged("Preview shown for 'Editor' at 485,66."));
}

TEST_F(FloatingDockPreviewPresenterTest,
       TheWindowLoaderCountsAnApplicationsEntriesAndReadsNothingForOtherItems) {
    addWindow(1, "Notes");
    addWindow(2, "Draft");
    addWindow(3, "Plans");
    std::optional<std::size_t> count;
    DockPreviewWindowLoader::windowCount(editorItem(), WindowEnumerator::shared(),
                                         [&](std::size_t n) { count = n; });
    mac.loop().advance(0);
    EXPECT_EQ(count, 3u);

    const auto reads = mac.screenCapture().contentRequests().size();
    // Empties the cached window list, so that a needless read would show up as a new content
    // request instead of being answered from the cache.
    WindowEnumerator::shared().invalidate();
    const DockItem others[] = {
        DockItem(DockItem::Kind::stack("Work"), std::nullopt, std::nullopt),
        DockItem(DockItem::Kind::widget(DockWidget::shelf()), std::nullopt, std::nullopt),
        DockItem(DockItem::Kind::file(Url::fileUrl("/tmp/a.txt")), std::nullopt, std::nullopt),
        DockItem(DockItem::Kind::separator(), std::nullopt, std::nullopt),
    };
    for (const DockItem& item : others) {
        count.reset();
        DockPreviewWindowLoader::windowCount(item, WindowEnumerator::shared(),
                                             [&](std::size_t n) { count = n; });
        // The loop has not run since the call, so these items must be answered at once. Because
        // count was reset, a callback that never came would leave it empty and fail as well.
        EXPECT_EQ(count, 0u) << item.label();
    }
    // Gives any read that was merely queued the chance to happen before the requests are compared.
    mac.loop().advance(0);
    EXPECT_EQ(mac.screenCapture().contentRequests().size(), reads) << "no window list was read";
}

TEST_F(FloatingDockPreviewPresenterTest, ItemsThatAreNotApplicationsChangeNothingAndLeaveAPendingHide) {
    addWindow(1, "Notes");
    showEditor();
    presenter.scheduleHide();
    const DockItem others[] = {
        DockItem(DockItem::Kind::file(Url::fileUrl("/tmp/a.txt")), std::nullopt, std::nullopt),
        DockItem(DockItem::Kind::stack("Work"), std::nullopt, std::nullopt),
        DockItem(DockItem::Kind::separator(), std::nullopt, std::nullopt),
        DockItem(DockItem::Kind::url(*Url::parse("https://example.com")), std::nullopt, std::nullopt),
    };
    for (const DockItem& item : others) {
        presenter.showDorezOroz(item, anchor, DockEdge::bottom);
    }
    // The hide scheduled for the editor must survive hovering over these items; if one of them
    // cancelled it, the old preview would stay open with no one left to close it.
    EXPECT_TRUE(presenter.isHidePending());
    mac.loop().advance(0.25 + 0.1);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(presenter.currentKey(), std::nullopt);
}

TEST_F(FloatingDockPreviewPresenterTest, RestingAgainOnTheShownApplicationOnlyBringsThePanelForward) {
    addWindow(1, "Notes");
    showEditor();
    const PreviewPopoverModel* model = presenter.previewModel();
    window.events.clear();
    showEditor();
    // A single event means no new frame, no fade and no re-hosted content. The unchanged model
    // pointer confirms that nothing was rebuilt.
    EXPECT_THAT(window.events, ElementsAre("front"));
    EXPECT_EQ(presenter.previewModel(), model);
}

TEST_F(FloatingDockPreviewPresenterTest, BothSpellingsOfOneBundleAreOneApplicationWhileThePointerRests) {
    addWindow(1, "Notes");
    showEditor();
    const PreviewPopoverModel* model = presenter.previewModel();
    window.events.clear();
    // The same path as the editor item's but without the trailing slash. The loop below alternates
    // between the two, so comparing raw URLs would rebuild the preview on each rest.
    const DockItem withoutSlash(DockItem::Kind::app(Url::fileUrl("/Applications/Editor.app", false)),
                                std::nullopt, std::nullopt);
    for (int rest = 0; rest < 4; ++rest) {
        mac.loop().advance(0.5);
        presenter.showDorezOroz(rest % 2 == 0 ? withoutSlash : editorItem(), anchor, DockEdge::bottom);
        mac.loop().advance(0);
    }
    EXPECT_EQ(presenter.previewModel(), model);
    EXPECT_EQ(std::count(window.events.begin(), window.events.end(), "front"), 4);
    // Counts by the format string, before its values are filled in, so one opening and four rests
    // must give exactly one line.
    EXPECT_EQ(mac.log().countFormat("Preview shown for '%{private}s' at %ld,%ld."), 1U);
}

TEST_F(FloatingDockPreviewPresenterTest, MovingToAnotherApplicationReplacesTheModelInTheVisiblePanel) {
    addWindow(1, "Notes");
    showEditor();
    const PreviewPopoverModel* first = presenter.previewModel();
    window.events.clear();
    presenter.showDorezOroz(otherItem("Mail"), Rect(900, 10, 44, 44), DockEdge::bottom);
    mac.loop().advance(0);
    EXPECT_NE(presenter.previewModel(), first);
    EXPECT_TRUE(window.isVisible());
    // No windows: sized as for one card, and no second fade.
    EXPECT_EQ(window.frame(), Rect(800, 66, 244, 184));
    EXPECT_THAT(window.events, ::testing::Not(Contains("fade 1 0.13 out")));
}

TEST_F(FloatingDockPreviewPresenterTest, WithoutScreenRecordingThePanelHasRoomForTheBanner) {
    addWindow(1, "Notes");
    setRecordingStatus(ScreenRecordingPermissionMonitor::Status::denied);
    mac.screenCapture().granted = false;
    showEditor();
    // The banner adds 34 to the height; the width remains that of one card.
    EXPECT_EQ(window.frame().size, (Size{244, 184 + 34}));
}

TEST_F(FloatingDockPreviewPresenterTest, ALeftDockGetsAVerticalStripBesideTheIcon) {
    addWindow(1, "Notes");
    addWindow(2, "Draft");
    presenter.showDorezOroz(editorItem(), Rect(10, 400, 44, 44), DockEdge::left);
    mac.loop().advance(0);
    // Beside a left dock the gap of 12 runs sideways, so x is 10 + 44 + 12 = 66. The strip is
    // centred on the icon's middle at y 422: 422 - 354 / 2 = 245.
    EXPECT_EQ(window.frame(), Rect(66, 245, 244, 354));
    EXPECT_EQ(presenter.previewModel()->axis(), DockPreviewMetrics::StripAxis::vertical);
}

TEST_F(FloatingDockPreviewPresenterTest, PointerCrossingIntoThePopoverKeepsItOpenAndLeavingBothHidesIt) {
    addWindow(1, "Notes");
    showEditor();
    presenter.scheduleHide();
    // Stays below the delay of 0.25, so the hide is still pending and can be cancelled.
    mac.loop().advance(0.2);
    presenter.cancelScheduledHide();
    mac.loop().advance(1);
    EXPECT_TRUE(window.isVisible());
    presenter.scheduleHide();
    mac.loop().advance(0.25);
    // The model is released when the delay ends, while the panel itself is still fading; only 0.1
    // later is the panel gone too.
    EXPECT_EQ(presenter.previewModel(), nullptr);
    mac.loop().advance(0.1);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(presenter.currentKey(), std::nullopt);
}

TEST_F(FloatingDockPreviewPresenterTest, AHideWhileTheShowAwaitsItsWindowsWins) {
    addWindow(1, "Notes");
    presenter.showDorezOroz(editorItem(), anchor, DockEdge::bottom);
    // The show has no window count yet. Its answer arrives during the advance below and must then
    // be ignored, or the preview would open after the pointer has left.
    presenter.hide();
    mac.loop().advance(1);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(presenter.previewModel(), nullptr);
    EXPECT_EQ(presenter.currentKey(), std::nullopt);
}

TEST_F(FloatingDockPreviewPresenterTest, OfTwoOverlappingShowsTheLastRequestPresents) {
    addWindow(1, "Notes");
    presenter.showDorezOroz(editorItem(), anchor, DockEdge::bottom);
    // Both requests are pending when the loop runs, so both answers arrive. Only the later request
    // may present, whatever the first one's answer says.
    presenter.showDorezOroz(otherItem("Mail"), Rect(900, 10, 44, 44), DockEdge::bottom);
    mac.loop().advance(0);
    ASSERT_NE(presenter.previewModel(), nullptr);
    EXPECT_EQ(presenter.previewModel()->item().label(), "Mail");
    EXPECT_EQ(presenter.currentKey(), "/Applications/Mail.app");
}

TEST_F(FloatingDockPreviewPresenterTest, TheFadeOutOfAnOldPopoverNeverTakesAwayANewerOne) {
    addWindow(1, "Notes");
    showEditor();
    presenter.hide();
    // Half of the 0.1 fade. The end of that fade still comes due after the new show and must not
    // close the panel that is now in use again.
    mac.loop().advance(0.05);
    // Back on the same icon during the fade: shown anew, not just brought forward.
    showEditor();
    mac.loop().advance(1);
    EXPECT_TRUE(window.isVisible());
    ASSERT_NE(presenter.previewModel(), nullptr);
    EXPECT_EQ(presenter.currentKey(), "/Applications/Editor.app");
}

TEST_F(FloatingDockPreviewPresenterTest, ThePanelFollowsTheNumberOfWindowsAgainstTheSameAnchor) {
    addWindow(1, "Notes");
    showEditor();
    // One card centred on the icon: 722 - 122 = 600. With the second window the frame widens on
    // both sides of the same centre, to x 485.
    EXPECT_EQ(window.frame(), Rect(600, 66, 244, 184));
    addWindow(2, "Draft");
    // The window list is read again on the fourth pass.
    mac.loop().advance(4 * PreviewPopoverModel::refreshInterval + 0.05);
    EXPECT_EQ(window.frame(), Rect(485, 66, 474, 184));
    window.events.clear();
    mac.loop().advance(PreviewPopoverModel::refreshInterval);
    // Same size: the content is re-hosted, the frame stays.
    for (const std::string& event : window.events) {
        // rfind with position 0 matches only at the start of the string, so this rejects events
        // that begin with "frame".
        EXPECT_EQ(event.rfind("frame", 0), std::string::npos) << event;
    }
}

TEST_F(FloatingDockPreviewPresenterTest, SystemDockIconsPlaceThePanelFromAccessibilityCoordinates) {
    addWindow(1, "Notes");
    // These rectangles count y from the top of the screen. Flipped against a height of 900, 846
    // becomes 900 - 846 - 44 = 10, the same icon as anchor and so the same frame.
    presenter.showSystemDock(editorItem(), Rect(700, 846, 44, 44));
    mac.loop().advance(0);
    EXPECT_EQ(window.frame(), Rect(600, 66, 244, 184));
    presenter.showSystemDock(otherItem("Mail"), Rect(4, 428, 44, 44));
    mac.loop().advance(0);
    EXPECT_EQ(presenter.previewModel()->axis(), DockPreviewMetrics::StripAxis::vertical);
    // No edge is passed in, so the presenter works it out from the icon's place near the left
    // side. Flipped, y is 900 - 428 - 44 = 428 and the middle 450, which gives 450 - 92 = 358; x
    // is 4 + 44 + 12 = 60.
    EXPECT_EQ(window.frame(), Rect(60, 358, 244, 184));
}

} // namespace
