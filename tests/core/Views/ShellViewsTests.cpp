/*
 * Drives the menu bar view and the onboarding wizard against a simulated desktop. One fixture
 * wires a dock registry, a hot key engine and a preset manager to a single SimulatedMac, and the
 * tests call the views' methods, then read back rows, labels, stored defaults and log lines. Both
 * views work on the same registry, so a dock made through either one shows up in registry.docks.
 * Some effects arrive only once the simulated loop is pumped or a notification is posted, so the
 * order of those calls matters. The last test needs no fixture and checks the colour of the step
 * indicator by calculation alone.
 */
#include "Foundation/FileIO.hpp"
#include "Services/PresetManager.hpp"
#include "SimulatedMac.hpp"
#include "Views/MenuBarView.hpp"
#include "Views/OnboardingView.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

// Members are constructed in declaration order and destroyed in reverse. Each one is built from
// those above it, so mac has to stay first and the menu last.
class ShellViewsTest : public ::testing::Test {
protected:
    // The registry receives the dock before it is returned, so the caller can use the returned
    // value's id to find it there.
    DockConfiguration addDock(std::string name, DockEdge edge = DockEdge::bottom) {
        DockConfiguration::Parameters parameters;
        parameters.name = std::move(name);
        parameters.dockEdge = edge;
        DockConfiguration dock(std::move(parameters));
        registry.addDock(dock);
        return dock;
    }
    // With both defaults left at zero the preset has no hot key. A key code without modifiers does
    // not count as one either, which the preset row test relies on.
    DockPreset addPreset(std::string name, std::uint32_t modifiers = 0, std::uint32_t keyCode = 0) {
        DockPreset::Parameters parameters;
        parameters.name = std::move(name);
        parameters.hotkeyModifiers = modifiers;
        parameters.hotkeyKeyCode = keyCode;
        DockPreset preset(std::move(parameters));
        registry.addPreset(preset);
        return preset;
    }

    SimulatedMac mac;
    ScreenMonitor screens{mac.screens(), mac.notificationCenter()};
    DockRegistry registry{screens, DockRegistry::appSupportURL(), mac.scheduler(),
                          mac.userDefaults().standard()};
    HotkeyEngine engine{mac.hotKeys(), mac.scheduler()};
    PresetManager presets{registry, engine, mac.workspace(), mac.scheduler()};
    int settingsOpened = 0;
    int quits = 0;
    // The two closures stand in for the host: the view only calls them, and the counters above
    // show how often. They capture this, so the counters must be declared before the menu.
    MenuBarView menu{registry, presets, [this] { ++settingsOpened; }, [this] { ++quits; }};
};

TEST_F(ShellViewsTest, theMenuListsDocksAndCreatesTheNextNumberedDock) {
    EXPECT_TRUE(menu.dockRows().empty());
    EXPECT_FALSE(menu.showsPresetsSection());
    menu.newDock();
    menu.newDock();
    ASSERT_EQ(menu.dockRows().size(), 2u);
    EXPECT_EQ(menu.dockRows()[0].name(), "New Dock 1");
    EXPECT_EQ(menu.dockRows()[1].name(), "New Dock 2");
    // New docks go to the end of the list, so back() is New Dock 2.
    const DockConfiguration& created = registry.docks->back();
    EXPECT_FALSE(created.screenUUID);
    EXPECT_EQ(created.frame, CGRectCodable(0, 80, 400, 72));
    EXPECT_EQ(created.dockEdge, DockEdge::bottom);
    EXPECT_TRUE(created.items.empty());
    // The dock's file is there as soon as newDock() returns: the loop has not been run in between.
    EXPECT_TRUE(std::filesystem::exists(DockRegistry::appSupportURL() / "docks" /
                                        (created.id().uuidString() + ".json")));

    // Names need not be unique: with New Dock 1 gone, two docks are present and the next is 3 again.
    addDock("New Dock 3", DockEdge::left);
    // Row 0 is New Dock 1. Removing it leaves New Dock 2 and the added New Dock 3, and the number
    // comes from the count of docks present plus one: 2 + 1 = 3.
    menu.dockRows()[0].remove();
    menu.newDock();
    ASSERT_EQ(menu.dockRows().size(), 3u);
    EXPECT_EQ(menu.dockRows()[1].name(), "New Dock 3");
    // Two rows now share a name, so the symbol tells them apart: the added dock sits on the left
    // edge and the one from the menu on the bottom.
    EXPECT_EQ(menu.dockRows()[1].orientationSymbol(), std::string("rectangle.split.1x2"));
    EXPECT_EQ(menu.dockRows()[2].name(), "New Dock 3");
    EXPECT_EQ(menu.dockRows()[2].orientationSymbol(), std::string("rectangle.split.3x1"));
}

TEST_F(ShellViewsTest, presetRowsMarkTheActivePresetElseShowTheirHotKey) {
    // The three presets cover modifiers with a key, a key alone, and neither. Only the first has a
    // hot key worth showing.
    const auto work = addPreset("Work", 256, 3);
    const auto keyOnly = addPreset("Key only", 0, 3);
    const auto play = addPreset("Play");
    EXPECT_TRUE(menu.showsPresetsSection());
    using Mark = MenuBarView::PresetRow::Mark;
    // The rows are a snapshot in the order the presets were added. They do not follow later
    // changes, which is why they are fetched again after the activation.
    auto rows = menu.presetRows();
    EXPECT_EQ(rows[0].mark, Mark::hotkey);
    EXPECT_EQ(rows[0].hotkeyText, work.hotkeyDisplayString());
    EXPECT_EQ(rows[1].mark, Mark::none);
    EXPECT_EQ(rows[2].mark, Mark::none);

    int redraws = 0;
    menu.onChange([&] { ++redraws; });
    menu.activatePreset(work.id());
    // The change has to reach the observer by the time pending work has run. The check below is a
    // lower bound because one activation may notify more than once.
    mac.loop().runPending();
    EXPECT_GE(redraws, 1);
    rows = menu.presetRows();
    EXPECT_EQ(rows[0].mark, Mark::checkmark);
    // The checkmark takes the place of the hot key, so the text is empty although Work still has
    // one.
    EXPECT_TRUE(rows[0].hotkeyText.empty());
    (void)keyOnly;
    (void)play;
}

TEST_F(ShellViewsTest, settingsAndQuitRunTheHostsActions) {
    menu.openSettings();
    menu.quit();
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_EQ(quits, 1);
}

// Adds the wizard on top of the menu fixture. The base class is built first, so mac and registry
// exist before the monitor and the wizard that use them. The screen capture monitor is the
// process-wide shared one and not part of the simulated Mac, so no test may assume its state.
class OnboardingTest : public ShellViewsTest {
protected:
    AccessibilityPermissionMonitor accessibility{mac.accessibility(), mac.workspace(),
                                                 mac.notificationCenter(), mac.loop()};
    int completions = 0;
    OnboardingView wizard{registry,
                          accessibility,
                          ScreenCapturePermissionMonitor::shared(),
                          mac.loginItems(),
                          mac.userDefaults().standard(),
                          mac.notificationCenter(),
                          [this] { ++completions; }};
};

TEST_F(OnboardingTest, stepsAdvanceOneAtATimeAndDoneStoresCompletion) {
    using Step = OnboardingView::Step;
    EXPECT_FALSE(wizard.showsBack());
    // Going back from the first page is ignored and does not wrap round to the last.
    wizard.prev();
    EXPECT_EQ(wizard.currentStep(), Step::welcome);
    // Four of the five pages lead on to another one. On page raw the dots 0 to raw are filled: on
    // page 2, for instance, dots 0, 1 and 2 are filled while 3 and 4 are not.
    for (int raw = 0; raw < 4; ++raw) {
        EXPECT_EQ(wizard.nextTitle(), "Continue");
        for (std::size_t dot = 0; dot < 5; ++dot) {
            EXPECT_EQ(wizard.isIndicatorFilled(dot), static_cast<int>(dot) <= raw);
        }
        wizard.next();
    }
    EXPECT_EQ(wizard.currentStep(), Step::createDock);
    EXPECT_EQ(wizard.nextTitle(), "Done");
    EXPECT_TRUE(wizard.showsBack());
    // Valid step numbers run from 0 to 4; a number on either side of that range gives no step.
    EXPECT_FALSE(OnboardingView::step(5));
    EXPECT_FALSE(OnboardingView::step(-1));

    wizard.next(); // Done without a dock
    EXPECT_EQ(completions, 1);
    // Done both runs the completion callback and stores the flag. Creating a dock is not a
    // condition for finishing.
    EXPECT_TRUE(mac.userDefaults().standard().boolForKey("onboardingCompleted"));
    EXPECT_TRUE(registry.docks->empty());
}

TEST_F(OnboardingTest, theFirstDockIsMadeOnceAndItsConfirmationStays) {
    // Four steps lead from the welcome page to the last one, where performAction() creates the
    // dock.
    for (int i = 0; i < 4; ++i) {
        wizard.next();
    }
    EXPECT_EQ(wizard.action(OnboardingView::Step::createDock).text, "Create a Dock");
    EXPECT_EQ(wizard.action(OnboardingView::Step::createDock).style, ButtonStyle::borderedProminent);
    wizard.performAction();
    wizard.performAction(); // the button is gone: nothing more happens
    ASSERT_EQ(registry.docks->size(), 1u);
    EXPECT_EQ(registry.docks->front().name, "My Dock");
    // Leaving the page and returning shows that the confirmation outlives the page change and the
    // button does not come back.
    wizard.prev();
    wizard.next();
    EXPECT_EQ(wizard.action(OnboardingView::Step::createDock).text, "Dock created! Check your screen.");
    EXPECT_EQ(completions, 0);
    // Asking for the object instead of a bool tells a key that was never written from one stored
    // as false.
    EXPECT_FALSE(mac.userDefaults().standard().object("onboardingCompleted"));
}

TEST_F(OnboardingTest, theLoginPageFollowsTheLoginItemAndLogsAFailedRegistration) {
    // While this text is set, the simulated registration fails with it, and the wizard puts it
    // into its log line.
    mac.loginItems().mainAppFailure = "Not permitted";
    wizard.next();
    EXPECT_EQ(wizard.action(OnboardingView::Step::loginItem).text, "Add to Login Items");
    wizard.performAction();
    EXPECT_TRUE(mac.log().contains("Failed to register login item: Not permitted.", "dock"));
    EXPECT_FALSE(wizard.loginItemAdded());

    // A failure is not final: once the cause is gone, the same button registers the item.
    mac.loginItems().mainAppFailure.reset();
    wizard.performAction();
    EXPECT_TRUE(wizard.loginItemAdded());
    EXPECT_TRUE(mac.log().contains("Login item registered.", "dock"));
    EXPECT_EQ(wizard.action(OnboardingView::Step::loginItem).text, "Added to Login Items");

    // Removed in the system's settings; the page notices when the application becomes active.
    int redraws = 0;
    wizard.onChange([&] { ++redraws; });
    // The status changes behind the wizard's back. Only the notification below makes the page look
    // at it again.
    mac.loginItems().mainApp = ServiceStatus::notRegistered;
    mac.notificationCenter().post(applicationDidBecomeActiveNotification);
    EXPECT_FALSE(wizard.loginItemAdded());
    EXPECT_GE(redraws, 1);
}

TEST_F(OnboardingTest, permissionPagesShowTheGrantedLabelWithoutAsking) {
    mac.accessibility().trusted = true;
    // Setting the simulated flag alone is not enough; the refresh makes the monitor read it before
    // the page is checked.
    accessibility.refresh();
    wizard.next();
    wizard.next();
    // A granted permission is shown as a label, so there is no button left that could ask again.
    EXPECT_EQ(wizard.action(OnboardingView::Step::accessibility).kind, OnboardingView::Action::Kind::label);
    EXPECT_EQ(wizard.action(OnboardingView::Step::accessibility).text, "Accessibility granted");
    // The expected text depends on the shared monitor, because the permission differs between the
    // machines that run this test.
    EXPECT_EQ(wizard.action(OnboardingView::Step::screenRecording).text,
              ScreenCapturePermissionMonitor::shared().isGranted.get() ? "Screen Recording granted"
                                                                       : "Grant Screen Recording");
}

TEST(OnboardingIndicator, anUnfilledCircleIsTheSecondaryColourAtAThirdWhereItShowsAndJustVisibleElsewhere) {
    // The desktop's secondary colour is its window text at 0.55.
    struct Case {
        const char* name;
        Color text;
        Color background;
        // True where 0.3 of the secondary colour's own opacity, 0.55 * 0.3 = 0.165, already gives
        // the minimum contrast.
        bool keepsTheUsualOpacity;
    };
    const Case cases[] = {
        {"light", {0.08, 0.08, 0.08, 0.55}, {0.94, 0.94, 0.94, 1}, true},
        {"white window, black text", {0, 0, 0, 0.55}, {1, 1, 1, 1}, true},
        {"dark", {0.92, 0.92, 0.92, 0.55}, {0.14, 0.14, 0.15, 1}, false},
        {"black window", {1, 1, 1, 0.55}, {0, 0, 0, 1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Color circle = OnboardingView::indicatorUnfilledColor(c.text, c.background);
        // The circle is translucent, so it is first composited onto the background; the contrast
        // that counts is that of the resulting colour.
        const double contrast = Color::lightnessContrast(circle.composited(c.background), c.background);
        EXPECT_GE(contrast, OnboardingView::indicatorMinimumContrast);
        if (c.keepsTheUsualOpacity) {
            EXPECT_DOUBLE_EQ(circle.alpha, 0.55 * 0.3);
        } else {
            // No more opaque than it takes to show.
            EXPECT_GT(circle.alpha, 0.55 * 0.3);
            // Takes off one hundredth of the secondary opacity, 0.0055. If that already falls
            // below the minimum, the chosen opacity is within one such step of the smallest that
            // shows.
            const Color fainter = circle.withAlphaComponent(circle.alpha - 0.55 * 0.01);
            EXPECT_LT(Color::lightnessContrast(fainter.composited(c.background), c.background),
                      OnboardingView::indicatorMinimumContrast);
        }
        // Only the opacity may be adjusted. Setting both to full opacity compares the colour
        // channels alone.
        EXPECT_EQ(circle.withAlphaComponent(1), c.text.withAlphaComponent(1));
    }
    // Where even the full secondary colour cannot show, the circle takes it and stops there.
    const Color grey{0.5, 0.5, 0.5, 0.55};
    // Grey on the same grey has no contrast at any opacity, so the search for one must end at the
    // text colour's own 0.55.
    EXPECT_DOUBLE_EQ(OnboardingView::indicatorUnfilledColor(grey, {0.5, 0.5, 0.5, 1}).alpha, 0.55);
}

} // namespace
