/*
 * Drives the page that saves the current windows as a named layout and restores or deletes saved
 * ones. Capture reads the windows of a simulated application through simulated accessibility
 * elements and stores a layout in the registry. A restore goes through the manager and ends only
 * when the loop has run, so the tests call finishRestores before they read its result. Tests
 * switch the accessibility trust flag to see how the page behaves without permission.
 */
#include "Services/PermissionMonitor.hpp"
#include "SettingsFixture.hpp"
#include "Views/Settings/RurudeDezeSettingsView.hpp"

using namespace korvane;

namespace {

class RurudeDezeSettingsViewTest : public SettingsFixture {
protected:
    // The members below are built before this body runs, so monitor, manager and page start before
    // trust is given and the application is launched.
    RurudeDezeSettingsViewTest() {
        mac.accessibility().trusted = true;
        RunningApplication editor;
        editor.processIdentifier = 10;
        editor.bundleIdentifier = "org.example.Editor";
        mac.workspace().launch(editor);
    }

    // Adds one more window to process 10, which must be the process launched in the constructor.
    // The attribute takes the whole list each time, so the windows made so far are kept in a
    // member; a second call therefore leaves two windows.
    void addWindow(const std::string& title) {
        SimAccessibility& ax = mac.accessibility();
        const AXUIElement window = ax.makeElement(10);
        ax.setAttribute(window, "AXTitle", title);
        ax.setAttribute(window, "AXPosition", Point{10, 10});
        ax.setAttribute(window, "AXSize", Size{400, 300});
        windows.emplace_back(window);
        ax.setAttribute(ax.createApplication(10), "AXWindows", windows);
    }
    void finishRestores() { mac.loop().runPending(); }

    AXValueArray windows;
    // Separate from the fixture's own monitor and manager; the page works with these. They are
    // declared in this order because the manager is built from the monitor, and the page from
    // both.
    AccessibilityPermissionMonitor monitor{mac.accessibility(), mac.workspace(), mac.notificationCenter(),
                                           mac.scheduler()};
    RurudeDezeManager manager{registry, monitor, RurudeDezeManager::Facilities::of(mac)};
    RurudeDezeSettingsView page{registry, manager, monitor, mac.notificationCenter(), mac.scheduler()};
};

} // namespace

TEST_F(RurudeDezeSettingsViewTest, CaptureNeedsANameTrimsItAndReportsWhatItSaved) {
    // Blanks and tabs trim to an empty name. The button is off, and calling capture directly
    // stores nothing either.
    page.setLayoutName(" \t ");
    EXPECT_FALSE(page.captureEnabled());
    page.capture();
    EXPECT_TRUE(registry.windowLayouts->empty());

    addWindow("Notes");
    page.setLayoutName("  Morning\t");
    EXPECT_TRUE(page.captureEnabled());
    page.capture();
    ASSERT_EQ(registry.windowLayouts->size(), 1u);
    EXPECT_EQ((*registry.windowLayouts)[0].name, "Morning");
    EXPECT_EQ(page.captureNotice(), "Saved 1 window.");
    EXPECT_EQ(page.layoutName(), "");
    EXPECT_FALSE(page.isCapturing());
    const auto rows = page.rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "Morning");
    // A search backwards from position 0 can match only at the start, so the rest of the caption
    // is left open.
    EXPECT_EQ(rows[0].caption.rfind("1 windows · ", 0), 0u) << rows[0].caption;

    // "Notes" is still in the list, so this capture saves two.
    addWindow("Mail");
    page.setLayoutName("Two");
    page.capture();
    EXPECT_EQ(page.captureNotice(), "Saved 2 windows.");
}

TEST_F(RurudeDezeSettingsViewTest, CapturingNothingStillAddsALayoutAndSaysSo) {
    mac.accessibility().trusted = false;
    page.setLayoutName("Empty");
    page.capture();
    ASSERT_EQ(page.rows().size(), 1u);
    EXPECT_EQ(page.rows()[0].caption.rfind("0 windows · ", 0), 0u);
    EXPECT_EQ(page.captureNotice(), "No normal app windows were found to capture.");
}

TEST_F(RurudeDezeSettingsViewTest, DeleteAndRestoreNeedASelectionAndDeletingClearsIt) {
    addWindow("Notes");
    page.setLayoutName("Keep");
    page.capture();
    EXPECT_FALSE(page.deleteEnabled());
    EXPECT_FALSE(page.restoreEnabled());
    const Uuid id = page.rows()[0].id;
    page.selectLayout(id);
    EXPECT_TRUE(page.deleteEnabled());
    EXPECT_TRUE(page.restoreEnabled());
    page.deleteSelected();
    EXPECT_TRUE(page.rows().empty());
    EXPECT_FALSE(fileExists("layouts", id));
    EXPECT_EQ(page.selectedLayoutID(), std::nullopt);
    EXPECT_FALSE(page.restoreEnabled());
    EXPECT_EQ(page.captureNotice(), "Saved 1 window.") << "deleting keeps the last capture's message";
}

TEST_F(RurudeDezeSettingsViewTest, TheLastRestoreShowsOnlyTheLinesThatApply) {
    addWindow("Notes");
    page.setLayoutName("One");
    page.capture();
    page.selectLayout(page.rows()[0].id);
    page.restoreSelected();
    EXPECT_EQ(page.restoreSummary(), std::nullopt) << "the result comes when the restore ends";
    finishRestores();
    auto summary = page.restoreSummary();
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->restored, "1 windows restored");
    // A count of zero gives no line here, while the restored line below is shown even at zero.
    EXPECT_EQ(summary->skipped, std::nullopt);
    EXPECT_EQ(summary->failed, std::nullopt);

    mac.accessibility().trusted = false;
    page.restoreSelected();
    finishRestores();
    summary = page.restoreSummary();
    EXPECT_EQ(summary->restored, "0 windows restored");
    EXPECT_EQ(summary->skipped, "1 skipped (app not running)");
}

TEST_F(RurudeDezeSettingsViewTest, ARestoreOutlivesTheDeletionOfItsLayout) {
    addWindow("Notes");
    page.setLayoutName("Gone soon");
    page.capture();
    page.selectLayout(page.rows()[0].id);
    page.restoreSelected();
    // Deletes the layout after the restore was started but before the loop has run it, so the
    // restore must not depend on the stored layout.
    page.deleteSelected();
    finishRestores();
    ASSERT_TRUE(page.restoreResult().has_value());
    EXPECT_EQ(page.restoreResult()->restored, 1);
}

TEST_F(RurudeDezeSettingsViewTest, ShowingThePageAndComingBackBringTheMonitorInStep) {
    mac.accessibility().trusted = false;
    // Brings the monitor to "not granted" first, so that the change seen below is the work of
    // appear.
    monitor.refresh();
    mac.accessibility().trusted = true;
    page.appear();
    EXPECT_TRUE(*monitor.isGranted);
    mac.accessibility().trusted = false;
    mac.notificationCenter().post(applicationDidBecomeActiveNotification);
    // The page reacts to the notification through the loop, so pending work has to run before the
    // flag is read.
    mac.loop().runPending();
    EXPECT_FALSE(*monitor.isGranted);
}
