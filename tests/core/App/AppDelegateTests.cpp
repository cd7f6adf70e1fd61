/*
 * Drives an AppDelegate through launch, use and quit on a simulated machine and checks the traces
 * it leaves: log lines, preferences, files, panels, alerts and shell events. A test puts
 * preferences and files in place before the launch when the start is meant to find them. Work the
 * delegate puts off runs only when the simulated loop is told to run, so several tests look at the
 * state both before and after that turn. Order is read from the dock log, from the shell's event
 * list, or from a timeline that merges log lines and shell events.
 */
#include "App/AppDelegate.hpp"
#include "Foundation/FileFaultInjection.hpp"
#include "Foundation/FileIO.hpp"
#include "Services/AccessibilityPermissionMonitor.hpp"
#include "Services/Analytics.hpp"
#include "Services/ScreenCapturePermissionMonitor.hpp"
#include "Services/ScreenRecordingPermissionMonitor.hpp"
#include "SimAltTabOverlayPanel.hpp"
#include "SimDockPanel.hpp"
#include "SimulatedMac.hpp"
#include "Views/DockPreviewPresenter.hpp"
#include "Views/MenuBarView.hpp"
#include "Views/OnboardingView.hpp"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

using namespace korvane;

namespace {

// These texts are looked up in the log as they stand, so a change of wording in the application
// has to be made here as well.
const char* const launching = "Korvane launching.";
const char* const bootComplete = "Korvane boot complete.";
const char* const terminating = "Korvane terminating.";
const char* const migrated = "Applied one-time macOS Dock hands-off migration.";
const char* const retiredOption = "Hide macOS Dock was removed — restoring the system Dock.";

class AppDelegateTest : public ::testing::Test {
protected:
    void SetUp() override { mac.screens().setScreens({SimScreens::makeScreen(1, Rect(0, 0, 1440, 900))}); }

    // The first call only begins the start; the rest of the boot waits on the loop. Without
    // runPending() the log would hold no boot complete line and the shell no status item.
    void launch() {
        delegate.applicationDidFinishLaunching();
        mac.loop().runPending();
    }
    // The dock messages in the order they were logged.
    std::vector<std::string> dockMessages() {
        std::vector<std::string> messages;
        for (const auto& record : mac.log().records()) {
            if (record.category == "dock") {
                messages.push_back(record.message);
            }
        }
        return messages;
    }
    // Stores a dock under docks/<id>.json, the name the registry uses for its own files, so a
    // launch() that follows loads it as a saved dock.
    void writeDock(const std::string& name) {
        DockConfiguration::Parameters parameters;
        parameters.name = name;
        const DockConfiguration dock(std::move(parameters));
        std::filesystem::create_directories(mac.dataFolder() / "docks");
        writeFileAtomically(mac.dataFolder() / "docks" / (dock.id().uuidString() + ".json"),
                            writeJsonPretty(JsonCoding<DockConfiguration>::encode(dock)));
    }
    UserDefaults& defaults() { return mac.userDefaults().standard(); }

    // Members are built from the top down and destroyed from the bottom up. The delegate is handed
    // the four above it, so it has to stay last: it is then built after them and gone before them.
    SimulatedMac mac;
    SimDockPanelFactory panels{mac.screens()};
    NullDockPreviewPresenter previews;
    SimAltTabOverlayPanelFactory switcherPanels;
    AppDelegate delegate{mac, panels, previews, switcherPanels};
};

TEST_F(AppDelegateTest, aFirstLaunchMigratesShowsTheItemAndOpensOnboarding) {
    launch();
    EXPECT_EQ(delegate.phase(), AppDelegate::Phase::running);
    const auto messages = dockMessages();
    // Also keeps front() and back() below from being called on an empty vector.
    ASSERT_GE(messages.size(), 3u);
    EXPECT_EQ(messages.front(), launching);
    EXPECT_EQ(messages.back(), bootComplete);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), migrated), 1);
    // The migration writes false to both options and leaves its marker behind. Later tests set
    // that marker themselves to keep the migration from overwriting the options they prepare.
    EXPECT_EQ(defaults().object("replaceSystemDock"), PropertyValue(false));
    EXPECT_EQ(defaults().object("enableNativeDockPreviews"), PropertyValue(false));
    EXPECT_EQ(defaults().object("systemDockHandsOffMigrationV1"), PropertyValue(true));
    EXPECT_TRUE(panels.made().empty());
    // Comparing the whole list checks the order and also that the shell did nothing else.
    EXPECT_EQ(mac.shellHost().events,
              (std::vector<std::string>{"status item shown", "onboarding window opened", "activate"}));
    // A size of 0 converts to false, so this expects the list of persistent apps to be empty.
    EXPECT_FALSE(delegate.systemDockReader()->persistentAppURLs->size());
}

TEST_F(AppDelegateTest, aSaveThatFailsIsShownToTheUserOnALaterTurn) {
    launch();
    DockConfiguration work({.name = "Work"});
    delegate.registry()->addDock(work);
    {
        // The fault lasts until the end of this block, so updateDock() meets a full disk while the
        // addDock() before it and the alert after it do not.
        const FileFaultInjection fault(FileFaultInjection::Call::write, ENOSPC);
        work.name = "Work edited";
        delegate.registry()->updateDock(work);
    }
    EXPECT_TRUE(mac.dialogs().shownAlerts.empty()) << "not inside the save";
    mac.loop().runPending();
    // An assertion rather than an expectation, because the lines below index the first alert.
    ASSERT_EQ(mac.dialogs().shownAlerts.size(), 1u);
    EXPECT_EQ(mac.dialogs().shownAlerts[0].messageText,
              "Changes to the dock “Work edited” could not be saved");
    // The expected text is asked from strerror() instead of being written out, so it follows the
    // platform's own wording.
    EXPECT_NE(mac.dialogs().shownAlerts[0].informativeText.find(std::strerror(ENOSPC)), std::string::npos);
}

TEST_F(AppDelegateTest, aRemovalWhoseFileCannotBeDeletedIsShownToTheUser) {
    launch();
    const DockConfiguration work({.name = "Work"});
    delegate.registry()->addDock(work);
    // A folder in place of the file cannot be removed while it holds anything.
    const auto file = DockRegistry::appSupportURL() / "docks" / (work.id().uuidString() + ".json");
    // addDock() has already written the file, and a folder of the same name can only be made once
    // it is gone.
    std::filesystem::remove(file);
    std::filesystem::create_directories(file / "held");
    delegate.registry()->removeDock(work.id());
    mac.loop().runPending();
    ASSERT_EQ(mac.dialogs().shownAlerts.size(), 1u);
    EXPECT_EQ(mac.dialogs().shownAlerts[0].messageText,
              "The dock “Work” was removed, but its file could not be deleted");
    EXPECT_NE(mac.dialogs().shownAlerts[0].informativeText.find("comes back when Korvane starts again"),
              std::string::npos);
}

TEST_F(AppDelegateTest, aLaterLaunchShowsTheDocksBeforeTheItemAndOpensNoWindow) {
    // With the marker set the migration is skipped. Otherwise it would turn
    // enableNativeDockPreviews to false and the check on that option below would fail.
    defaults().set("systemDockHandsOffMigrationV1", true);
    defaults().set("enableNativeDockPreviews", true);
    defaults().set("onboardingCompleted", true);
    defaults().set("analyticsEnabled", true);
    writeDock("Work");
    writeDock("Play");
    launch();
    EXPECT_FALSE(mac.log().contains(migrated));
    EXPECT_EQ(defaults().object("enableNativeDockPreviews"), PropertyValue(true));
    EXPECT_EQ(panels.made().size(), 2u);
    // onboardingCompleted is what keeps the onboarding window and the activation that comes with
    // it, both seen on a first launch, out of this list.
    EXPECT_EQ(mac.shellHost().events, std::vector<std::string>{"status item shown"});
    EXPECT_EQ(mac.log().count("Tracked: app_launched", "analytics"), 1u);
}

TEST_F(AppDelegateTest, theRetiredOptionIsSwitchedOffAndAStuckDockRestored) {
    // The migration would also write false to replaceSystemDock. Setting its marker leaves the
    // handling of the retired option as the part under test.
    defaults().set("systemDockHandsOffMigrationV1", true);
    defaults().set("replaceSystemDock", true);
    launch();
    EXPECT_EQ(defaults().object("replaceSystemDock"), PropertyValue(false));
    EXPECT_EQ(mac.log().count(retiredOption, "dock"), 1u);
}

TEST_F(AppDelegateTest, theRetiredOptionsNotificationRunsTheSynchronisationAgainOnALaterTurn) {
    defaults().set("systemDockHandsOffMigrationV1", true);
    launch();
    // Set only after the launch, which would otherwise have switched the option off already and
    // left the notification nothing to do.
    defaults().set("replaceSystemDock", true);
    mac.notificationCenter().post(systemDockReplacementPreferenceChanged);
    // Posting must not do the work on the spot: the count is still 0 here and becomes 1 once the
    // loop has run.
    EXPECT_EQ(mac.log().count(retiredOption, "dock"), 0u);
    mac.loop().runPending();
    EXPECT_EQ(defaults().object("replaceSystemDock"), PropertyValue(false));
    EXPECT_EQ(mac.log().count(retiredOption, "dock"), 1u);
}

TEST_F(AppDelegateTest, aLoadFailureStillBringsUpTheShellAndKeepsTheFiles) {
    // A legacy configuration that cannot be read makes the load throw.
    std::filesystem::create_directories(mac.dataFolder());
    writeFileAtomically(mac.dataFolder() / "config.json", "{ not json");
    writeDock("Kept");
    // Reporting is switched on and given a DSN before the launch, so that the load failure also
    // has to arrive as one sent event marked with the boot phase.
    defaults().set("crashReportingEnabled", true);
    mac.bundle().info[InfoKey::crashReportingDsn] = "https://key@errors.example.test/1";
    launch();
    // Searches by the format with its %s unfilled, so the test does not depend on the parser's
    // wording of the error.
    EXPECT_EQ(mac.log().countFormat("Failed to load config: %s."), 1u);
    EXPECT_TRUE(std::filesystem::exists(mac.dataFolder() / "config.json"));
    // writeDock() left one file. Still finding one shows that the failed load neither deleted it
    // nor saved a default dock next to it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mac.dataFolder() / "docks"),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_TRUE(mac.shellHost().hasStatusItem());
    EXPECT_TRUE(mac.shellHost().onboarding());
    EXPECT_TRUE(mac.log().contains(bootComplete, "dock"));
    ASSERT_EQ(mac.crashReportClient().sentEvents().size(), 1u);
    EXPECT_EQ(mac.crashReportClient().sentEvents()[0].extra,
              (std::map<std::string, Json>{{"phase", "boot"}}));
}

TEST_F(AppDelegateTest, noDataFolderTakesTheLoadFailurePathAndWritesNothingElsewhere) {
    // Relative paths would land in the working directory: run from an empty one and watch it.
    const std::filesystem::path workingDirectory = mac.folders().homeDirectory() / "cwd";
    std::filesystem::create_directories(workingDirectory);
    // Code that joined this file name to an empty folder path would find the notice here by its
    // relative name. The file has to survive the launch, which the final listing checks.
    writeFileAtomically(workingDirectory / "watchdog-restored-notice.json", R"({"restoredAt": 1})");
    const std::filesystem::path previous = std::filesystem::current_path();
    // The working directory belongs to the whole process, so it is put back below before the
    // results are checked.
    std::filesystem::current_path(workingDirectory);
    mac.folders().applicationSupportMissing = true;

    launch();
    ASSERT_NE(delegate.registry(), nullptr);
    // Adding and removing a dock exercises both the save and the deletion, the two operations that
    // would otherwise touch a relative docks folder.
    delegate.registry()->addDock(DockConfiguration(DockConfiguration::Parameters{}));
    delegate.registry()->removeDock(delegate.registry()->docks->front().id());
    std::filesystem::current_path(previous);

    EXPECT_TRUE(mac.log().contains(
        "Failed to load config: The Application Support folder cannot be determined.", "persistence"));
    EXPECT_TRUE(mac.shellHost().hasStatusItem());
    EXPECT_TRUE(mac.shellHost().onboarding());
    EXPECT_TRUE(mac.log().contains(bootComplete, "dock"));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(workingDirectory)) {
        left.push_back(entry.path().filename().string());
    }
    // The exact list rules out both a new docks folder and a notice that was read and deleted.
    EXPECT_EQ(left, std::vector<std::string>{"watchdog-restored-notice.json"});
}

TEST_F(AppDelegateTest, quittingWhileTheLoadWaitsSkipsWhatDoesNotExistYet) {
    delegate.applicationDidFinishLaunching();
    // Queued after applicationDidFinishLaunching() has returned but before any turn has run, so
    // the quit takes place within the boot instead of after it.
    mac.loop().post([this] { delegate.applicationWillTerminate(); });
    mac.loop().runPending();
    const auto messages = dockMessages();
    EXPECT_EQ(messages, (std::vector<std::string>{launching, terminating}));
    // The pool does not exist at this point, so quitting has to cope with parts that were never
    // made, and the boot must not go on to make them afterwards.
    EXPECT_EQ(delegate.dockPanelPool(), nullptr);
    EXPECT_FALSE(mac.shellHost().hasStatusItem());
    EXPECT_EQ(HotkeyEngine::shared(), nullptr);
}

TEST_F(AppDelegateTest, quitRunsInOrderAfterARun) {
    defaults().set("onboardingCompleted", true);
    launch();
    delegate.applicationWillTerminate();
    delegate.applicationWillTerminate(); // once only
    // Two calls were made, so a count of 1 shows that the second one did nothing.
    EXPECT_EQ(mac.log().count(terminating, "dock"), 1u);
    EXPECT_EQ(HotkeyEngine::shared(), nullptr);
}

TEST_F(AppDelegateTest, quitWritesARecordWhoseSaveFailed) {
    defaults().set("onboardingCompleted", true);
    writeDock("Work");
    launch();
    // A copy: renaming it changes nothing in the registry until updateDock() hands it over.
    DockConfiguration dock = delegate.registry()->docks->at(0);
    dock.name = "Renamed";
    const auto file = mac.dataFolder() / "docks" / (dock.id().uuidString() + ".json");
    {
        const FileFaultInjection fullDisk(FileFaultInjection::Call::write, ENOSPC);
        delegate.registry()->updateDock(dock);
    }
    // Makes sure the save really failed. If the new name were already on disk, the last check
    // would pass without the quit writing anything.
    ASSERT_EQ(readFile(file).find("Renamed"), std::string::npos);
    // The fault is gone by now, so the quit can write the name that only the registry in memory
    // still holds.
    delegate.applicationWillTerminate();
    EXPECT_NE(readFile(file).find("Renamed"), std::string::npos);
}

TEST_F(AppDelegateTest, quitSynchronizesEveryOpenPreferenceDomain) {
    // A preference whose save failed was never tried again: the next start read only the disk.
    defaults().set("onboardingCompleted", true);
    launch();
    // A cast to a reference throws std::bad_cast when the type is another one, so the test fails
    // here instead of going on with a null pointer.
    auto& standard = dynamic_cast<SimUserDefaults&>(defaults());
    // Opens a second domain, so that a quit which synchronized only the standard one would be
    // noticed.
    auto& suite = mac.userDefaults().domain("com.example.other");
    // The launch may have synchronized as well, so only the increase caused by the quit is
    // compared.
    const int standardBefore = standard.synchronizeCount();
    const int suiteBefore = suite.synchronizeCount();
    delegate.applicationWillTerminate();
    EXPECT_EQ(standard.synchronizeCount(), standardBefore + 1);
    EXPECT_EQ(suite.synchronizeCount(), suiteBefore + 1);
}

// Log lines and shell events in the one order they happened, each log line checked by `watch` as
// it is written.
class Timeline : public LogSink {
public:
    // Takes over the logger's sink and the shell's event hook for as long as the object lives.
    // Both hold a pointer to it, so the destructor has to undo them, and the simulated Mac must
    // outlive it.
    explicit Timeline(SimulatedMac& mac) : mac_(mac) {
        Logger::setSink(this);
        mac.shellHost().onEvent = [this](const std::string& event) { entries.push_back("shell: " + event); };
    }
    ~Timeline() override {
        Logger::setSink(&mac_.log());
        mac_.shellHost().onEvent = nullptr;
    }
    // The watcher runs first, while the simulated machine is still in the state it had when the
    // line was logged. The record is then passed on, so queries on mac.log() keep working while a
    // timeline is installed.
    void write(const LogRecord& record) override {
        if (watch) {
            watch(record);
        }
        entries.push_back(record.message);
        mac_.log().write(record);
    }
    // The index of the last equal entry, or -1 when there is none. In {a, b, a} the reverse search
    // for b stops 2 steps before rend(), which gives index 1, and for a it stops 3 steps before,
    // which gives 2. As -1 is less than every index, a missing entry on the left of a less-than
    // check passes, so its presence needs a check of its own.
    std::ptrdiff_t last(const std::string& entry) const {
        const auto found = std::find(entries.rbegin(), entries.rend(), entry);
        return found == entries.rend() ? -1 : std::distance(found, entries.rend()) - 1;
    }

    std::vector<std::string> entries;
    std::function<void(const LogRecord&)> watch;

private:
    SimulatedMac& mac_;
};

TEST_F(AppDelegateTest, startUpStartsSystemDockPreviewsThenObservesThenOpensOnboarding) {
    defaults().set("systemDockHandsOffMigrationV1", true);
    defaults().set("enableNativeDockPreviews", true);
    const std::string notStarted = "Native Dock observer not started — Accessibility not granted.";
    Timeline timeline(mac);
    launch();
    const auto& entries = timeline.entries;
    EXPECT_EQ(std::count(entries.begin(), entries.end(), notStarted), 2) << "synchronised, then started";
    // The count above proves that the first entry is there. Each later one must then have a higher
    // index than the one before it, which a missing entry with its -1 cannot have.
    EXPECT_LT(timeline.last(notStarted), timeline.last("shell: status item shown"));
    EXPECT_LT(timeline.last("shell: status item shown"), timeline.last("shell: onboarding window opened"));
    EXPECT_LT(timeline.last("shell: onboarding window opened"), timeline.last(bootComplete));

    // Either permission arriving later starts the previews it lets run.
    std::size_t starts = 0;
    for (const char* notification : {ScreenCapturePermissionMonitor::permissionChangedNotification,
                                     AccessibilityPermissionMonitor::permissionChangedNotification}) {
        mac.accessibility().trusted = true;
        mac.notificationCenter().post(notification);
        mac.loop().runPending();
        // The log is not cleared between rounds, so the expected total is 1 after the first
        // notification and 2 after the second.
        EXPECT_EQ(mac.log().count("Native Dock observer started.", "preview"), ++starts) << notification;
        mac.accessibility().trusted = false;
        // Stopping the observer and withdrawing the permission gives the second notification a
        // start of its own to cause.
        delegate.nativeDockPreviewController()->stop();
    }
}

TEST_F(AppDelegateTest, quitStopsTheSwitcherThenSystemDockPreviewsThenRestoresTheDock) {
    defaults().set("systemDockHandsOffMigrationV1", true);
    defaults().set("enableNativeDockPreviews", true);
    defaults().set("onboardingCompleted", true);
    mac.accessibility().trusted = true;
    launch();
    // The switcher must have a monitor installed now, or finding none at the moment the previews
    // stop would prove nothing.
    ASSERT_GT(mac.eventMonitors().localMonitorCount(), 0u);
    // Set after the launch, because the start switches this option off and would leave the quit no
    // Dock to restore.
    defaults().set("replaceSystemDock", true); // a Dock to restore at quit

    Timeline timeline(mac);
    // Starts at 1, so the check for 0 fails if the observer's stop is never logged and the watcher
    // never assigns it.
    std::size_t monitorsWhenPreviewsStopped = 1;
    timeline.watch = [&](const LogRecord& record) {
        if (record.message == "Native Dock observer stopped.") {
            monitorsWhenPreviewsStopped =
                mac.eventMonitors().localMonitorCount() + mac.eventMonitors().globalMonitorCount();
        }
    };
    delegate.applicationWillTerminate();
    EXPECT_EQ(monitorsWhenPreviewsStopped, 0u) << "the switcher's monitors go first";
    // A missing line would give -1 and pass the comparison below, so its presence is checked
    // first.
    ASSERT_GE(timeline.last("Native Dock observer stopped."), 0);
    EXPECT_LT(timeline.last("Native Dock observer stopped."), timeline.last("System Dock restored."));
    EXPECT_LT(timeline.last("System Dock restored."), timeline.last(terminating));
}

TEST_F(AppDelegateTest, thePopoverCreatesDocksAndOpensSettingsOnGeneral) {
    defaults().set("onboardingCompleted", true);
    launch();
    mac.shellHost().clickStatusItem();
    MenuBarView* popover = mac.shellHost().popover();
    ASSERT_NE(popover, nullptr);
    popover->newDock();
    mac.loop().runPending();
    // The popover asks for no name, so the dock gets a numbered default one.
    EXPECT_EQ(delegate.registry()->docks->front().name, "New Dock 1");
    EXPECT_EQ(panels.made().size(), 1u);

    popover->openSettings();
    EXPECT_FALSE(mac.shellHost().isMenuBarPopoverShown());
    EXPECT_EQ(mac.shellHost().lastSettingsSection(), SettingsView::Section::general);
    delegate.openSettings();
    EXPECT_EQ(mac.shellHost().settingsWindowsOpened(), 1); // visible: only brought forward
    // Once the user has closed the window, the next openSettings() has to open one again, which
    // takes the count from 1 to 2.
    mac.shellHost().closeSettingsWindowByUser();
    delegate.openSettings();
    EXPECT_EQ(mac.shellHost().settingsWindowsOpened(), 2);

    mac.shellHost().clickStatusItem();
    mac.shellHost().clickStatusItem(); // a click while shown closes it
    EXPECT_FALSE(mac.shellHost().isMenuBarPopoverShown());
    // The two clicks before this one opened and closed the popover, so a third is needed to show
    // it. It is then fetched again, because the pointer taken earlier belongs to a popover that
    // has since been closed.
    mac.shellHost().clickStatusItem();
    mac.shellHost().popover()->quit();
    EXPECT_EQ(mac.application().terminateCount(), 1);
}

TEST_F(AppDelegateTest, theSettingsWindowIsHandedTheShellsSingleInstances) {
    defaults().set("onboardingCompleted", true);
    launch();
    delegate.openSettings();
    ASSERT_NE(mac.shellHost().settings(), nullptr);
    const SettingsView::Environment& environment = mac.shellHost().settings()->environment();

    // Addresses are compared, not values: a settings window working on a copy would pass a
    // comparison of contents, yet its changes would not reach the running shell.
    EXPECT_EQ(&environment.registry, delegate.registry());
    EXPECT_EQ(&environment.snapManager, delegate.snapManager());
    EXPECT_EQ(&environment.accessibilityMonitor, delegate.accessibilityMonitor());
    EXPECT_EQ(&environment.screenCaptureMonitor, &ScreenCapturePermissionMonitor::shared());
    EXPECT_EQ(&environment.screenRecordingMonitor, &ScreenRecordingPermissionMonitor::shared());
    EXPECT_EQ(&environment.iconOverrides, &AppIconOverrideStore::shared());
    EXPECT_EQ(&environment.safetyNotices, delegate.dockSafetyNoticeCenter());
}

TEST_F(AppDelegateTest, finishingOnboardingClosesItsWindowAndClosingItLeavesItForNextLaunch) {
    launch();
    OnboardingView* wizard = mac.shellHost().onboarding();
    ASSERT_NE(wizard, nullptr);
    // Four steps lead to the page whose action creates the first dock; one more next() after that
    // action finishes the wizard.
    for (int i = 0; i < 4; ++i) {
        wizard->next();
    }
    wizard->performAction();
    mac.loop().runPending();
    EXPECT_EQ(panels.made().size(), 1u) << "the first dock reaches the screen";
    wizard->next();
    EXPECT_EQ(mac.shellHost().onboarding(), nullptr);
    EXPECT_TRUE(defaults().boolForKey("onboardingCompleted"));
}

TEST_F(AppDelegateTest, observersReapplyTheMenuBarItem) {
    defaults().set("onboardingCompleted", true);
    launch();
    defaults().set("showMenuBarIcon", false);
    // Changing the preference is not what is tested here: the item is updated by the observer of
    // this notification, on the next turn of the loop.
    mac.notificationCenter().post(GeneralSettingsView::menuBarIconPreferenceChanged);
    mac.loop().runPending();
    EXPECT_FALSE(mac.shellHost().hasStatusItem());
    defaults().set("showMenuBarIcon", true);
    mac.notificationCenter().post(GeneralSettingsView::menuBarIconPreferenceChanged);
    mac.loop().runPending();
    EXPECT_TRUE(mac.shellHost().hasStatusItem());
    // Drops the events of the launch and of the two switches, so the comparison below sees just
    // what the Dock's restart causes: the item is taken away and shown again even though it was
    // already there.
    mac.shellHost().events.clear();
    mac.distributedNotificationCenter().post(AppDelegate::dockDidRestartNotification);
    mac.loop().runPending();
    EXPECT_EQ(mac.shellHost().events, (std::vector<std::string>{"status item removed", "status item shown"}));
}

} // namespace
