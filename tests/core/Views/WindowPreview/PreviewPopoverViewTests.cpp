/*
 * Checks the preview popover's layout, hover and clicks by reading layout values and sending
 * pointer events to the view. Most tests open the popover through the shared presenter, advance
 * the loop and take the view that the simulated panel hosts. A layout is a snapshot: tests ask for
 * a new one to see a change, and keep an old one to represent what was last drawn. A reload can
 * host a new view, so tests that wait for one fetch the hosted view again before using it. The
 * last group repeats the press checks with a browser whose single window shows a card per tab.
 */
#include "PreviewFixture.hpp"
#include "Utilities/EasedValue.hpp"
#include "Views/WindowPreview/PreviewPopoverModel.hpp"
#include "Views/WindowPreview/PreviewPopoverView.hpp"

#include <gmock/gmock.h>

using namespace korvane;
using namespace korvane::testing;
using ::testing::ElementsAre;
using Content = PreviewPopoverLayout::Content;
using Status = ScreenRecordingPermissionMonitor::Status;

namespace {

class PreviewPopoverViewTest : public PreviewFixture {
protected:
    FloatingDockPreviewPresenter& presenter = FloatingDockPreviewPresenter::shared();

    // The view the panel hosts once the editor's popover opened beside a dock on `edge`. Held, as
    // the panel's widget holds it: a change of content hosts a new view.
    PreviewPopoverView& open(DockEdge edge = DockEdge::bottom) {
        presenter.showDorezOroz(editorItem(), Rect(700, 400, 44, 44), edge);
        // Advancing by zero runs the work that is already due, which includes the model's opening
        // pass, without moving the clock. The content is read after that, so the view shows its
        // cards or the empty state. A second call replaces `hosted`, so a reference kept from an
        // earlier call may no longer be valid.
        mac.loop().advance(0);
        hosted = mac.shellHost().previewPanel.content();
        EXPECT_NE(hosted, nullptr);
        return *hosted;
    }

    static Point centre(const Rect& r) { return r.center(); }

    std::shared_ptr<PreviewPopoverView> hosted;
};

TEST_F(PreviewPopoverViewTest, BeforeTheFirstLoadItShowsOnlyAProgressIndicator) {
    // Built by hand and not started, because opening through the presenter would already have run
    // the first load.
    auto model = std::make_shared<PreviewPopoverModel>(
        editorItem(), DockPreviewMetrics::StripAxis::horizontal,
        PreviewPopoverModel::Services{mac.loop(), WindowEnumerator::shared(), ThumbnailCache::shared(),
                                      ScreenRecordingPermissionMonitor::shared()});
    const PreviewPopoverView view(model, ScreenRecordingPermissionMonitor::shared(), presenter, {244, 184});
    const auto layout = view.layout();
    EXPECT_FALSE(layout.banner);
    EXPECT_EQ(layout.content, Content::loading);
    EXPECT_EQ(layout.stateFrame.size, (Size{200, 90}));
}

TEST_F(PreviewPopoverViewTest, TheBannerFollowsTheScreenRecordingStatus) {
    addWindow(1, "Notes");
    addWindow(2, "Draft");
    addWindow(3, "Plans");
    PreviewPopoverView& view = open();
    setRecordingStatus(Status::denied);
    // The status is read when the layout is made, so a change shows in the next layout without a
    // reload.
    auto layout = view.layout();
    ASSERT_TRUE(layout.banner);
    EXPECT_EQ(layout.banner->message, PreviewPopoverView::localized("preview.permission.denied"));
    EXPECT_EQ(layout.banner->buttonTitle, PreviewPopoverView::localized("preview.permission.openSettings"));
    EXPECT_FALSE(layout.banner->isButtonProminent);
    EXPECT_EQ(layout.cards.size(), 3U);
    // Once the panel has grown by the banner, the cards sit below it.
    const PreviewPopoverView grown(view.model(), ScreenRecordingPermissionMonitor::shared(), presenter,
                                   {704, 184 + 34});
    // The grown view is 704 wide for three cards of 220, two gaps of 10 and a margin of 12 at each
    // end. Its height is the 184 of a strip without a banner (160 and two margins of 12) plus 34
    // for the banner.
    EXPECT_GT(grown.layout().cards[0].frame.minY(), grown.layout().banner->frame.maxY());
    view.click(centre(layout.banner->buttonFrame), 0);
    EXPECT_GE(mac.workspace().openedUrls().size(), 1U) << "opens the Screen Recording settings";

    // Both states offer a restart with a prominent button. The order matters: the loop ends on
    // `needsRelaunch`, and the message check after it relies on that status still being set.
    for (const Status status : {Status::staleGrant, Status::needsRelaunch}) {
        setRecordingStatus(status);
        layout = view.layout();
        ASSERT_TRUE(layout.banner);
        EXPECT_EQ(layout.banner->buttonTitle, PreviewPopoverView::localized("preview.permission.restart"));
        EXPECT_TRUE(layout.banner->isButtonProminent);
    }
    EXPECT_EQ(view.layout().banner->message,
              PreviewPopoverView::localized("preview.permission.needsRelaunch"));
    setRecordingStatus(Status::granted);
    EXPECT_FALSE(view.layout().banner);
}

TEST_F(PreviewPopoverViewTest, ALongBannerMessageGrowsTheBannerInsteadOfBeingCut) {
    addWindow(1, "Notes");
    PreviewPopoverView& view = open();
    setRecordingStatus(Status::denied);
    EXPECT_EQ(view.layout().banner->frame.height(), PreviewPopoverView::bannerRowHeight);

    // Wrapped at the width the row leaves it, the message needs three lines.
    double askedWidth = 0;
    // Answers 45 high for whatever width it is asked about and keeps that width. The message frame
    // must then be exactly as wide as the width measured, or the text would wrap differently from
    // the height reserved for it.
    view.measureText = [&](const std::string& text, double width) {
        EXPECT_EQ(text, PreviewPopoverView::localized("preview.permission.denied"));
        askedWidth = width;
        return 45.0;
    };
    const auto layout = view.layout();
    const auto& banner = *layout.banner;
    EXPECT_EQ(banner.frame.height(), 45);
    EXPECT_EQ(banner.messageFrame.height(), 45);
    EXPECT_DOUBLE_EQ(banner.messageFrame.width(), askedWidth);
    // From left to right the row is symbol, 8, message, 16, button. The symbol and the button stay
    // centred on the row however tall the message makes it.
    EXPECT_DOUBLE_EQ(banner.messageFrame.minX(), banner.symbolFrame.maxX() + 8);
    EXPECT_DOUBLE_EQ(banner.messageFrame.maxX(), banner.buttonFrame.minX() - 16);
    EXPECT_DOUBLE_EQ(banner.buttonFrame.midY(), banner.frame.midY());
    EXPECT_DOUBLE_EQ(banner.symbolFrame.midY(), banner.frame.midY());
    // The cards move down by the banner's real height, so a taller message does not run into them.
    EXPECT_DOUBLE_EQ(layout.contentArea.minY(), banner.frame.maxY() + PreviewPopoverView::stackSpacing);
    // Clicks find the button where it is drawn.
    view.click(banner.buttonFrame.center(), 0);
    EXPECT_GE(mac.workspace().openedUrls().size(), 1U);
}

TEST_F(PreviewPopoverViewTest, HoverEasesTheRingAndCloseButtonUnlessMotionIsReduced) {
    addWindow(1, "Notes");
    PreviewPopoverView& view = open();
    const Point card = centre(view.layout().cards.at(0).frame);
    // The card's hover level as the panel's widget keeps it: retargeted at every change of what the
    // view shows, read on the loop's continuous clock.
    EasedValue level;
    // Has to run after each pointer event, since it passes on the hover state of a fresh layout.
    // The ease also comes from the card, which is how reduced motion reaches the level.
    const auto follow = [&] {
        const WindowPreviewCard shown = view.layout().cards.at(0);
        level.setTarget(shown.isHovered ? 1 : 0, mac.loop().uptime(), shown.hoverEase());
    };
    // Advances first and reads afterwards, so the delays of successive calls add up. A call with 0
    // reads the look at the present moment.
    const auto lookAfter = [&](double seconds) {
        mac.loop().advance(seconds);
        return PreviewPopoverView::hoverLook(level.value(mac.loop().uptime()));
    };
    // The two ends of the look, between which the later checks expect the eased values to lie.
    const auto plain = PreviewPopoverView::hoverLook(0);
    const auto hovered = PreviewPopoverView::hoverLook(1);
    EXPECT_EQ(plain.ringWidth, 1);
    EXPECT_EQ(plain.ringAccentShare, 0);
    EXPECT_DOUBLE_EQ(plain.closeFillOpacity, 0.06);
    EXPECT_EQ(hovered.ringWidth, 2);
    EXPECT_EQ(hovered.ringAccentShare, 1);
    EXPECT_DOUBLE_EQ(hovered.closeFillOpacity, 0.12);

    view.pointerEntered();
    view.pointerMoved(card, 0);
    follow();
    EXPECT_EQ(lookAfter(0).ringWidth, 1) << "the ring starts plain";
    // Ease-out: most of the way early, slowing into the end, never past it.
    const auto early = lookAfter(0.03);
    // A ring width of 1.5 is the half-way point between 1 and 2, and it is already passed after
    // 0.03 s.
    EXPECT_GT(early.ringWidth, 1.5);
    EXPECT_LT(early.ringWidth, 2);
    EXPECT_GT(early.closeFillOpacity, 0.06);
    EXPECT_LT(early.closeFillOpacity, 0.12);
    const auto later = lookAfter(0.03);
    EXPECT_GT(later.ringWidth, early.ringWidth);
    // The second 0.03 s adds less width than the first did, which a linear ease would fail.
    EXPECT_LT(later.ringWidth - early.ringWidth, early.ringWidth - 1);
    EXPECT_GT(later.ringAccentShare, early.ringAccentShare);
    EXPECT_LT(later.ringWidth, 2);
    // 0.03, 0.03 and 0.07 make 0.13 s since the hover began. The comparison is exact because the
    // level must reach its target, not just come near it.
    EXPECT_EQ(lookAfter(0.07).ringWidth, 2)
        << "fully hovered after " << WindowPreviewCard::hoverDuration << " s";
    EXPECT_DOUBLE_EQ(lookAfter(1).closeFillOpacity, 0.12);

    // Leaving half-way through the way back in turns around from the look shown then.
    view.pointerMoved({-5, -5}, 0);
    follow();
    // Kept as the width shown at the turn, so the next hover can be compared with it.
    const double leaving = lookAfter(0.03).ringWidth;
    EXPECT_LT(leaving, 2);
    EXPECT_GT(leaving, 1);
    view.pointerMoved(card, 0);
    follow();
    // Retargeting starts from the level shown at that time. Starting again from 0 would make the
    // ring jump back to a width of 1.
    EXPECT_DOUBLE_EQ(lookAfter(0).ringWidth, leaving);
    EXPECT_GT(lookAfter(0.03).ringWidth, leaving);
    // 0.03 and 0.12 make 0.15 s since the turn, enough for the level to arrive.
    EXPECT_EQ(lookAfter(0.12).ringWidth, 2);

    // With reduce motion the look changes at once, both ways.
    mac.accessibilityDisplay().reduceMotion = true;
    // The setting is read into the card with the layout, so it takes effect on the view already
    // open.
    EXPECT_TRUE(view.layout().cards.at(0).reduceMotion);
    view.pointerExited();
    follow();
    // No time passes between the change of target and this reading, so the look has to switch at
    // once.
    EXPECT_EQ(lookAfter(0).ringWidth, 1);
    EXPECT_DOUBLE_EQ(lookAfter(0).closeFillOpacity, 0.06);
    view.pointerEntered();
    view.pointerMoved(card, 0);
    follow();
    const auto atOnce = lookAfter(0);
    EXPECT_EQ(atOnce.ringWidth, 2);
    EXPECT_EQ(atOnce.ringAccentShare, 1);
    EXPECT_DOUBLE_EQ(atOnce.closeFillOpacity, 0.12);
    // A level that jumped to its target must not still report a running motion.
    EXPECT_FALSE(level.isMoving(mac.loop().uptime()));
}

TEST_F(PreviewPopoverViewTest, AnApplicationWithoutWindowsShowsTheEmptyStateNamingIt) {
    // The editor is running but no window was added, so the load finishes with an empty list and
    // not in the loading state.
    PreviewPopoverView& view = open();
    const auto layout = view.layout();
    EXPECT_EQ(layout.content, Content::empty);
    EXPECT_EQ(layout.emptyText, PreviewPopoverView::localized("preview.noWindows"));
    EXPECT_NE(layout.emptyAccessibilityLabel.find("Editor"), std::string::npos);
    // Supports the comparison of the text above, which would also hold if the key had no
    // translation and came back unchanged.
    EXPECT_NE(PreviewPopoverView::localized("preview.noWindows"), "preview.noWindows");
}

TEST_F(PreviewPopoverViewTest, CardsRunAlongTheStripAxisInTheModelsOrder) {
    addWindow(1, "Notes");
    addWindow(2, "Draft");
    // A dock at the bottom gives a horizontal strip and one at the right a vertical strip, so the
    // same two cards are checked along both axes.
    for (const DockEdge edge : {DockEdge::bottom, DockEdge::right}) {
        SCOPED_TRACE(edge.rawValue());
        const auto layout = open(edge).layout();
        ASSERT_EQ(layout.cards.size(), 2U);
        const Rect& first = layout.cards[0].frame;
        const Rect& second = layout.cards[1].frame;
        EXPECT_EQ(first.size, (Size{220, 160}));
        EXPECT_EQ(first.origin, (Point{12, 12}));
        if (edge == DockEdge::bottom) {
            // 12 of margin, 220 of card and 10 of gap put the second card at x = 242. In the
            // vertical strip it is 12 + 160 + 10 = 182 down.
            EXPECT_EQ(second.origin, (Point{242, 12}));
        } else {
            EXPECT_EQ(second.origin, (Point{12, 182}));
        }
        EXPECT_EQ(layout.cards[0].title, (*presenter.previewModel()->items)[0].displayTitle());
        // Hides the popover and lets the loop run on, so the next edge opens from a hidden panel
        // instead of changing a visible one.
        presenter.hide();
        mac.loop().advance(1);
    }
}

TEST_F(PreviewPopoverViewTest, AThumbnailFillsItsAreaCentredSoATallWindowLosesItsTopAndBottomAlike) {
    addWindow(1, "Notes");
    PreviewPopoverView& view = open();
    const Rect area = view.layout().cards.at(0).thumbnailArea;
    EXPECT_DOUBLE_EQ(area.minY(), view.layout().cards[0].titleBar.maxY());
    struct Case {
        const char* shape;
        int width;
        int height;
        Rect frame;
    };
    // The area is 220 × 132: a taller window is cut at its top and bottom, a wider one at both sides.
    const Case cases[] = {
        {"as the area", 440, 264, area},
        {"taller", 400, 300, Rect(area.minX(), area.midY() - 82.5, 220, 165)},
        {"wider", 660, 198, Rect(area.midX() - 220, area.minY(), 440, 132)},
    };
    // The image is scaled by the larger of the two ratios between area and image. For 400 × 300
    // that is 220 / 400 = 0.55, giving 220 × 165, and the 33 too many are split into 16.5 above
    // and 16.5 below. For 660 × 198 it is 132 / 198, giving 440 × 132, which reaches 110 past each
    // side.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        // Replaces the captured image of window 1 directly. The loop is not advanced afterwards,
        // so no pass can put the captured one back before the layout is read.
        view.model()->thumbnails = {{1, SimImages::solid(c.width, c.height, 0x336699ff)}};
        const Rect frame = view.layout().cards.at(0).thumbnailFrame;
        // Compared with a tolerance because a scale such as 2 / 3 has no exact binary value.
        EXPECT_NEAR(frame.minX(), c.frame.minX(), 1e-9);
        EXPECT_NEAR(frame.minY(), c.frame.minY(), 1e-9);
        EXPECT_NEAR(frame.width(), c.frame.width(), 1e-9);
        EXPECT_NEAR(frame.height(), c.frame.height(), 1e-9);
    }
}

TEST_F(PreviewPopoverViewTest, HoverMovesFromCardToCardThroughTheGapAndLeavingSchedulesTheHide) {
    addWindow(1, "Notes");
    addWindow(2, "Draft");
    PreviewPopoverView& view = open();
    const auto layout = view.layout();
    // A reference into the presenter's model, valid while the popover keeps that model. `*hovered`
    // gives the optional identifier, which is empty when no card is hovered.
    auto& hovered = presenter.previewModel()->hoveredItemID;
    view.pointerEntered();
    view.pointerMoved(centre(layout.cards[0].frame), 0);
    EXPECT_EQ(*hovered, layout.cards[0].id);
    // The gap is 10 wide, so 5 past the first card is its middle, and the point belongs to neither
    // card.
    view.pointerMoved({layout.cards[0].frame.maxX() + 5, 80}, 0);
    EXPECT_EQ(*hovered, std::nullopt);
    view.pointerMoved(centre(layout.cards[1].frame), 0);
    EXPECT_EQ(*hovered, layout.cards[1].id);
    // The earlier snapshot keeps the hover flags it was made with, so the moved hover shows in a
    // new one.
    const auto after = view.layout();
    EXPECT_FALSE(after.cards[0].isHovered);
    EXPECT_TRUE(after.cards[1].isHovered);

    view.pointerExited();
    EXPECT_EQ(*hovered, std::nullopt);
    // Leaving schedules the hide and does not carry it out, which gives the pointer time to
    // return. Entering again cancels it.
    EXPECT_TRUE(presenter.isHidePending());
    view.pointerEntered();
    EXPECT_FALSE(presenter.isHidePending());
}

TEST_F(PreviewPopoverViewTest, TheCloseButtonClosesWithoutSelectingAndTheCardBodyFocusesAndHides) {
    addWindow(1, "Notes");
    addWindow(2, "Draft");
    PreviewPopoverView& view = open();
    auto layout = view.layout();
    view.click(centre(layout.cards[1].closeButton), 0);
    EXPECT_EQ(presenter.previewModel()->items->size(), 1U);
    // The close button lies within the card, so a click taken for both would also have focused the
    // window and hidden the panel.
    EXPECT_TRUE(mac.shellHost().previewPanel.isVisible());

    // The layout above still has two cards, so the popover is opened again to get the view and the
    // positions that are current.
    PreviewPopoverView& current = open();
    layout = current.layout();
    current.click(centre(layout.cards[0].thumbnailArea), 0);
    // The model is gone straight after the click, with no time advanced: choosing a card hides at
    // once and does not wait as leaving does.
    EXPECT_EQ(presenter.previewModel(), nullptr);
    EXPECT_EQ(mac.workspace().activationRequests().back(), editorPID);
}

// A press acts, at its release, on the card it was pressed on as the popover showed it: a reload
// while the button is held waits for the release, and one shown before the press was drawn drops
// the click instead of acting on the card that slid under the pointer.
TEST_F(PreviewPopoverViewTest, APressAndItsReleaseActOnTheCardPressedOnAsShown) {
    // Long enough to reach the next reload wherever the loop stands between two, with half a
    // second to spare.
    const double reload = PreviewPopoverModel::passesPerReload * PreviewPopoverModel::refreshInterval + 0.5;
    // Reads the model and not the cards, so it shows whether a reload was applied even when no new
    // layout was asked for.
    const auto ids = [&] {
        std::vector<std::string> listed;
        for (const auto& item : *presenter.previewModel()->items) {
            listed.push_back(item.id);
        }
        return listed;
    };
    // A window card's identifier is "w-" and the window's number, so "w-4" gives 4. A tab card's
    // identifier is not meant for this.
    const auto windowOf = [](const std::string& id) {
        return static_cast<std::uint32_t>(std::stoul(id.substr(2)));
    };
    addWindow(1, "Notes");
    addWindow(2, "Draft");
    addWindow(3, "Plans");
    open().pointerEntered();

    // Held on the second card's close button while the first card's window goes: the cards stay
    // until the release, which closes the second card's window.
    const auto before = ids();
    ASSERT_EQ(before.size(), 3U);
    const Point secondClose = centre(hosted->layout().cards[1].closeButton);
    // A press takes the layout that was on screen together with the point, so the card is looked
    // up as the user saw it.
    hosted->press(hosted->layout(), secondClose);
    removeWindow(windowOf(before[0]));
    mac.loop().advance(reload);
    EXPECT_EQ(ids(), before) << "the reload waits for the release";
    hosted = mac.shellHost().previewPanel.content();
    // The release goes to the view hosted at this moment, which need not be the object that took
    // the press.
    hosted->release(secondClose, 0);
    // The first entry went with the reload that was waiting and the second with the close button,
    // which leaves the third.
    EXPECT_THAT(ids(), ElementsAre(before[2]));
    // The simulated application ignores the request to close, so the window is removed by hand.
    // Otherwise the next reload would list it again.
    removeWindow(windowOf(before[1]));

    // Released over another card, or pressed on a layout a reload has replaced: nothing closes.
    addWindow(4, "Lists");
    addWindow(5, "Ideas");
    mac.loop().advance(reload);
    hosted = mac.shellHost().previewPanel.content();
    const auto listed = ids();
    // The one entry left and the two windows just added.
    ASSERT_EQ(listed.size(), 3U);
    const auto drawn = hosted->layout();
    hosted->press(drawn, centre(drawn.cards[1].closeButton));
    // Press and release both hit a close button, but on different cards, so neither card may
    // close.
    hosted->release(centre(drawn.cards[2].closeButton), 0);
    EXPECT_EQ(ids(), listed);
    removeWindow(windowOf(listed[0]));
    mac.loop().advance(reload);
    hosted = mac.shellHost().previewPanel.content();
    ASSERT_THAT(ids(), ElementsAre(listed[1], listed[2]));
    // `drawn` still has three cards. Its second position showed `listed[1]`, but since the reload
    // `listed[2]` lies there. Closing either would be wrong: the first is no longer under the
    // pointer and the second was not pressed.
    hosted->press(drawn, centre(drawn.cards[1].closeButton));
    hosted->release(centre(drawn.cards[1].closeButton), 0);
    EXPECT_THAT(ids(), ElementsAre(listed[1], listed[2]))
        << "the second card was pressed as drawn, the third lay there at the release";
}

} // namespace

namespace {

// A browser whose one window shows a card per tab: a tab card's identifier holds the tab's index,
// which the tabs closing before it change.
class TabCardPressTest : public PreviewPopoverViewTest {
protected:
    static constexpr std::int32_t browserPID = 20;

    // Describes one window twice, to the screen capture and to accessibility, with the same
    // process and title in both. The tabs exist just on the accessibility side.
    TabCardPressTest() {
        RunningApplication browser;
        browser.processIdentifier = browserPID;
        browser.bundleIdentifier = "com.google.Chrome";
        browser.bundleUrl = browserURL();
        browser.localizedName = "Chrome";
        mac.workspace().launch(browser);
        SCWindow window;
        window.windowID = 60;
        window.frame = Rect(0, 0, 800, 600);
        window.title = "Browser";
        window.owningApplication = SCRunningApplication{browserPID, "com.google.Chrome", "Chrome"};
        mac.screenCapture().windows.push_back(window);
        mac.screenCapture().windowImages[60] = SimImages::solid(800, 600, 0x336699ff);
        // macOS lets an application read another one's windows through accessibility after the
        // user has trusted it, so this comes before the elements are used.
        ax.trusted = true;
        axWindow = ax.makeElement(browserPID);
        ax.setAttribute(axWindow, "AXTitle", "Browser");
        ax.setAttribute(ax.createApplication(browserPID), "AXWindows", AXValueArray{axWindow});
        for (const char* title : {"Tab 1", "Tab 2", "Tab 3", "Tab 4"}) {
            tabs.push_back(ax.makeElement(browserPID));
            ax.setAttribute(tabs.back(), "AXTitle", title);
        }
        listTabs(tabs);
    }

    static Url browserURL() { return Url::fileUrl("/Applications/Chrome.app", true); }
    // Replaces the whole list but leaves the tab elements as they are, so a test that closes a tab
    // must also invalidate its element.
    void listTabs(const std::vector<AXUIElement>& listed) {
        ax.setAttribute(axWindow, "AXTabs", AXValueArray(listed.begin(), listed.end()));
    }
    // The browser's popover once its cards show.
    PreviewPopoverView& openBrowser() {
        presenter.showDorezOroz(DockItem(DockItem::Kind::app(browserURL()), std::nullopt, std::nullopt),
                                Rect(700, 400, 44, 44), DockEdge::bottom);
        mac.loop().advance(0);
        hosted = mac.shellHost().previewPanel.content();
        return *hosted;
    }
    // Reads the view held in `hosted`, so after a reload that must be fetched again before the
    // titles are compared.
    std::vector<std::string> titles() const {
        std::vector<std::string> shown;
        for (const auto& card : hosted->layout().cards) {
            shown.push_back(card.title);
        }
        return shown;
    }
    // Compares the element itself and not its title or place in the list, so the count stays right
    // when closing a tab moves the others.
    std::size_t presses(AXUIElement tab) const {
        return static_cast<std::size_t>(std::count_if(
            ax.performedActions().begin(), ax.performedActions().end(), [&](const auto& performed) {
                return performed.element == tab && performed.action == "AXPress";
            }));
    }

    // Initialised before the constructor's body runs and after the base that owns the simulated
    // Mac, so the constructor can already use it.
    SimAccessibility& ax = mac.accessibility();
    AXUIElement axWindow;
    std::vector<AXUIElement> tabs;
};

} // namespace

TEST_F(TabCardPressTest, APressActsOnItsOwnTabWhenATabBeforeItClosedBeforeTheRelease) {
    const double reload = PreviewPopoverModel::passesPerReload * PreviewPopoverModel::refreshInterval + 0.5;
    openBrowser().pointerEntered();
    ASSERT_THAT(titles(), ElementsAre("Tab 1", "Tab 2", "Tab 3", "Tab 4"));

    // Held on the last card while the first tab closes: the reload that waits for the release
    // lists the pressed tab one place earlier, and the release selects it.
    const Point last = centre(hosted->layout().cards[3].thumbnailArea);
    hosted->press(hosted->layout(), last);
    // Closing a tab takes both steps: its element becomes invalid and the window's list no longer
    // contains it.
    ax.invalidate(tabs[0]);
    // Tab 4 moves from index 3 to index 2. Looking it up by the index it was pressed at would go
    // past the end of the new list.
    listTabs({tabs[1], tabs[2], tabs[3]});
    mac.loop().advance(reload);
    hosted = mac.shellHost().previewPanel.content();
    ASSERT_THAT(titles(), ElementsAre("Tab 1", "Tab 2", "Tab 3", "Tab 4"))
        << "the cards wait for the release";
    hosted->release(last, 0);
    // Runs the work the release left on the loop, so that the press on the tab is in the log when
    // it is counted.
    mac.loop().runPending();
    EXPECT_EQ(presses(tabs[3]), 1U) << "the pressed tab was selected";

    // Pressed on the cards as drawn, after a reload that the drawing had not shown yet: the card
    // now at the pressed place holds the next tab, under the pressed card's identifier.
    openBrowser().pointerEntered();
    ASSERT_THAT(titles(), ElementsAre("Tab 2", "Tab 3", "Tab 4"));
    // Kept across the next reload to represent cards that are still on screen after the model has
    // moved on.
    const auto drawn = hosted->layout();
    ax.invalidate(tabs[1]);
    // With Tab 2 gone, Tab 3 takes index 0 and with it the identifier that Tab 2's card had.
    listTabs({tabs[2], tabs[3]});
    mac.loop().advance(reload);
    hosted = mac.shellHost().previewPanel.content();
    ASSERT_THAT(titles(), ElementsAre("Tab 3", "Tab 4"));
    // The pressed card showed Tab 2, while the current first card has the same identifier but
    // holds Tab 3. Comparing identifiers alone would accept the press and select the wrong tab.
    hosted->press(drawn, centre(drawn.cards[0].thumbnailArea));
    hosted->release(centre(drawn.cards[0].thumbnailArea), 0);
    mac.loop().runPending();
    EXPECT_EQ(presses(tabs[2]), 0U) << "the tab that slid under the pointer was not selected";
    // Selecting a card hides the panel, so a panel still visible shows that no card at all was
    // chosen.
    EXPECT_TRUE(mac.shellHost().previewPanel.isVisible()) << "the click was dropped";
}
