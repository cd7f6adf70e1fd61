/*
 * Drives a preview panel against a simulated window that logs its calls as text, on a loop whose
 * time the tests advance by hand. Comparing the whole log checks the order of the window calls as
 * well as their arguments. Tests about a later step clear the log first, so that the opening
 * presentation does not show in it.
 */
#include "SimPreviewPanelWindow.hpp"
#include "SimulatedMac.hpp"
#include "Views/WindowPreview/NativeDockPreviewPanel.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace korvane;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class NativeDockPreviewPanelTest : public ::testing::Test {
protected:
    SimulatedMac mac;
    SimPreviewPanelWindow window;
    NativeDockPreviewPanel panel{window, mac.loop()};
    int completions = 0;
    // Counts instead of setting a flag, so a completion that ran twice would show.
    std::function<void()> complete = [this] { ++completions; };
};

TEST_F(NativeDockPreviewPanelTest, FirstPresentationFadesInAndASecondReplacesContentWithoutAFade) {
    panel.present(nullptr, {10, 20}, {474, 184});
    EXPECT_THAT(window.events,
                ElementsAre("content 474x184", "frame 10,20 474x184", "alpha 0", "front", "fade 1 0.13 out"));
    window.events.clear();
    panel.present(nullptr, {30, 20}, {244, 184});
    EXPECT_THAT(window.events, ElementsAre("content 244x184", "frame 30,20 244x184", "alpha 1", "front"));
}

TEST_F(NativeDockPreviewPanelTest, DismissFadesOutThenOrdersOutWithFullAlphaAndCompletes) {
    panel.present(nullptr, {10, 20}, {474, 184});
    window.events.clear();
    panel.dismiss(complete);
    EXPECT_THAT(window.events, ElementsAre("fade 0 0.1 in"));
    mac.loop().advance(0.05);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(completions, 0);
    mac.loop().advance(0.05);
    // The two steps of 0.05 s make up the 0.1 s fade. Alpha returns to 1 after the window is out,
    // so the reset is not seen.
    EXPECT_THAT(window.events, ElementsAre("fade 0 0.1 in", "out", "alpha 1"));
    EXPECT_EQ(completions, 1);
}

TEST_F(NativeDockPreviewPanelTest, DismissingAHiddenPanelCompletesAtOnce) {
    panel.dismiss(complete);
    EXPECT_EQ(completions, 1);
    EXPECT_THAT(window.events, IsEmpty());
    EXPECT_FALSE(window.isVisible());
}

TEST_F(NativeDockPreviewPanelTest, AnOldDismissalNeverOrdersOutANewerPresentation) {
    panel.present(nullptr, {10, 20}, {474, 184});
    panel.dismiss(complete);
    mac.loop().advance(0.05);
    panel.present(nullptr, {40, 20}, {244, 184});
    // Runs well past the end of the interrupted fade, whose completion must still have run once.
    mac.loop().advance(1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.alpha(), 1);
    EXPECT_EQ(completions, 1);
}

TEST_F(NativeDockPreviewPanelTest, RefreshBeforeAnyPresentationDoesNothing) {
    panel.refreshHostedContent(nullptr, {244, 184});
    EXPECT_THAT(window.events, IsEmpty());
}

} // namespace
