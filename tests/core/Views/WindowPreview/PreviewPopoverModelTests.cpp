/*
 * Runs the preview model's refresh loop on simulated time and checks what its passes list, capture
 * and announce. A test adds windows to the simulated Mac, makes a model, starts it and advances
 * the loop by whole passes. The opening pass reads the window list, which is then read again on
 * every fourth pass, while captures also happen in between. How far a test advances therefore
 * decides whether it sees new windows or just new images.
 */
#include "PreviewFixture.hpp"
#include "Views/WindowPreview/PreviewPopoverModel.hpp"

#include <gmock/gmock.h>

using namespace korvane;
using namespace korvane::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr double pass = PreviewPopoverModel::refreshInterval;

class PreviewPopoverModelTest : public PreviewFixture {
protected:
    std::unique_ptr<PreviewPopoverModel> makeModel(DockItem item) {
        auto made = std::make_unique<PreviewPopoverModel>(
            std::move(item), DockPreviewMetrics::StripAxis::horizontal,
            PreviewPopoverModel::Services{mac.loop(), WindowEnumerator::shared(), ThumbnailCache::shared(),
                                          ScreenRecordingPermissionMonitor::shared()});
        // Set before the model is started, so the announcements of the opening pass are counted
        // too.
        made->onContentChanged = [this] { ++changes; };
        return made;
    }

    // Reads the current model without a null check, so a test must have assigned `model` first.
    std::vector<std::string> ids() const {
        std::vector<std::string> out;
        for (const PreviewItem& entry : *model->items) {
            out.push_back(entry.id);
        }
        return out;
    }

    // The request log grows through a test, so the tests take this count before and after a step
    // and compare the difference.
    int capturesOf(std::uint32_t windowID) {
        const auto& requests = mac.screenCapture().captureRequests();
        return static_cast<int>(std::count_if(requests.begin(), requests.end(), [&](const auto& request) {
            return request.windowID == windowID;
        }));
    }

    // Runs the opening pass and `passes` more.
    void runPasses(int passes) { mac.loop().advance(passes * pass + 0.05); }

    // A member of the derived fixture, so it is destroyed before the simulated Mac in the base,
    // whose loop it was given.
    std::unique_ptr<PreviewPopoverModel> model;
    int changes = 0;
};

TEST_F(PreviewPopoverModelTest, TheFirstPassListsTheWindowsWithAThumbnailEach) {
    addWindow(1, "Notes");
    addWindow(2, "Draft");
    model = makeModel(editorItem());
    EXPECT_FALSE(*model->hasLoadedItems);
    model->startRefreshing();
    runPasses(0);
    EXPECT_TRUE(*model->hasLoadedItems);
    EXPECT_EQ(model->items->size(), 2U);
    EXPECT_EQ(model->thumbnails->size(), 2U);
    EXPECT_GE(changes, 2) << "the reload and the thumbnails are both announced";
}

TEST_F(PreviewPopoverModelTest, ANonApplicationItemLoadsEmptyAndAnnouncesEveryReload) {
    model = makeModel(DockItem(DockItem::Kind::stack("Work"), std::nullopt, std::nullopt));
    model->startRefreshing();
    runPasses(0);
    EXPECT_TRUE(*model->hasLoadedItems);
    EXPECT_THAT(*model->items, IsEmpty());
    const int afterFirst = changes;
    runPasses(4);
    // The four passes hold one reload. It is announced although the list stays empty, and with no
    // windows there are no thumbnails to add a second announcement.
    EXPECT_EQ(changes, afterFirst + 1);
}

TEST_F(PreviewPopoverModelTest, TheWindowListIsReadAgainOnlyEveryFourthPass) {
    addWindow(1, "Notes");
    model = makeModel(editorItem());
    model->startRefreshing();
    runPasses(0);
    addWindow(2, "Draft");
    for (int n = 1; n <= 3; ++n) {
        // The opening run ended 0.05 s after its pass, so each step of one interval lands just
        // after the next pass.
        mac.loop().advance(pass);
        EXPECT_EQ(model->items->size(), 1U) << "pass " << n;
    }
    mac.loop().advance(pass);
    EXPECT_EQ(model->items->size(), 2U) << "pass 4";
}

// Untitled windows and windows titled like their application are never listed by the window
// enumerator; a window with a title of its own stays however often its capture fails.
TEST_F(PreviewPopoverModelTest, TitledWindowsStayWhenTheirCapturesFail) {
    addWindow(1, "Notes");
    addWindow(2, "Plans");
    // With its image gone the window is still listed, but capturing it fails.
    mac.screenCapture().windowImages.erase(2);
    model = makeModel(editorItem());
    model->startRefreshing();
    runPasses(3);
    EXPECT_THAT(ids(), ElementsAre("w-1", "w-2"));
    EXPECT_FALSE(model->thumbnails->contains(2));
}

// A window the window server vouches is ordinary is listed whatever its title, and stays when its
// captures fail: titled like its application (a plain terminal), minimized before any image of it
// was taken, it is what the user opens the preview to bring back.
TEST_F(PreviewPopoverModelTest, AnOrdinaryWindowTitledLikeItsApplicationStaysWhenItsCapturesFail) {
    // The title differs from the application's name just in case, and the last argument marks the
    // window as ordinary.
    addWindow(1, "editor", editorPID, true);
    addWindow(2, "Notes");
    mac.screenCapture().windowImages.erase(1);
    model = makeModel(editorItem());
    model->startRefreshing();
    runPasses(0);
    ASSERT_THAT(ids(), ElementsAre("w-1", "w-2"));
    // Passes 1 to 7 include the reload at pass 4, so the list is rebuilt after captures have
    // already failed.
    runPasses(7);
    EXPECT_THAT(ids(), ElementsAre("w-1", "w-2"));
    EXPECT_GE(capturesOf(1), 3) << "its capture failed on several passes";
    EXPECT_FALSE(model->thumbnails->contains(1));
}

TEST_F(PreviewPopoverModelTest, TheHoveredWindowIsRecapturedOnEveryPass) {
    addWindow(1, "Notes");
    addWindow(2, "Draft");
    model = makeModel(editorItem());
    model->startRefreshing();
    runPasses(0);
    model->hoveredItemID = std::string("w-2");
    // Taken after the opening pass, which captures both windows whether hovered or not.
    const int hoveredBefore = capturesOf(2);
    const int otherBefore = capturesOf(1);
    mac.loop().advance(3 * pass);
    EXPECT_EQ(capturesOf(2) - hoveredBefore, 3);
    EXPECT_LT(capturesOf(1) - otherBefore, 3);
}

TEST_F(PreviewPopoverModelTest, ClosingTheLastEntryOfAWindowDropsItsThumbnailAndCacheEntry) {
    addWindow(1, "Notes");
    addWindow(2, "Draft");
    model = makeModel(editorItem());
    model->startRefreshing();
    runPasses(0);
    // A copy, because closing removes the entry from the list it came from.
    const PreviewItem closed = model->items->front();
    // Reset so that the count below covers the closing alone.
    changes = 0;
    model->close(closed);
    EXPECT_EQ(model->items->size(), 1U);
    EXPECT_FALSE(model->thumbnails->contains(closed.windowID()));
    EXPECT_EQ(ThumbnailCache::shared().cached(closed.windowID()), nullptr);
    EXPECT_EQ(changes, 1);
    // The window did not close (the simulated application ignores it): the next reload brings it
    // back.
    mac.loop().advance(4 * pass);
    EXPECT_EQ(model->items->size(), 2U);
}

TEST_F(PreviewPopoverModelTest, StoppingEndsTheLoopAndRestartingLeavesOneLoop) {
    addWindow(1, "Notes");
    model = makeModel(editorItem());
    // A hovered window is captured once per pass, which makes its capture count a count of running
    // loops: two loops would give 4 captures over the two passes below, not 2.
    model->hoveredItemID = std::string("w-1");
    model->startRefreshing();
    model->startRefreshing();
    runPasses(0);
    const int afterOpening = capturesOf(1);
    mac.loop().advance(2 * pass);
    EXPECT_EQ(capturesOf(1) - afterOpening, 2) << "one capture per pass: one loop";
    model->stopRefreshing();
    const int atStop = capturesOf(1);
    mac.loop().advance(10 * pass);
    EXPECT_EQ(capturesOf(1), atStop);
    EXPECT_FALSE(model->isRefreshing());
}

} // namespace
