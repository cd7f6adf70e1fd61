/*
 * Checks how the workspace service follows live X11 programs: launching, activating, hiding and
 * quitting them, and matching them to desktop entries that appear, change or vanish meanwhile.
 * Most tests start the host, launch small X clients as child processes and find each again by its
 * process ID, since two copies of one program share an identifier. The host learns of windows,
 * files and processes with a delay, so a test waits for a state before it checks what follows from
 * it. Notifications are collected in a list that the checks search, and the window tracker
 * supplies window ids for outside tools and for the questions an editor opens.
 */
#include "ArrivedImages.hpp"
#include "EventLoopWait.hpp"
#include "HeldFileSystem.hpp"
#include "HostFixture.hpp"
#include "Services/PermissionMonitor.hpp"
#include "Services/RunningAppsMonitor.hpp"
#include "TestClient.hpp"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>
#include <csignal>
#include <filesystem>

namespace korvane {
namespace {

using test::ChildProcess;
using test::runCommand;
using test::waitUntil;

// One notification as it arrived. The pid is 0 when the notification named no application.
struct Posted {
    std::string name;
    std::int32_t pid;
};

class X11ApplicationsTest : public test::HostTest {
protected:
    // A reparenting window manager puts a client's window inside a frame of its own, so the parent
    // found here is that frame. Gives XCB_NONE when the window can't be queried.
    static xcb_window_t parentOf(test::TestClient& client, xcb_window_t window) {
        auto* tree =
            xcb_query_tree_reply(client.connection(), xcb_query_tree(client.connection(), window), nullptr);
        const xcb_window_t parent = tree != nullptr ? tree->parent : XCB_NONE;
        std::free(tree);
        return parent;
    }
    // In X a window is viewable only if it and all its ancestors are mapped. A window that no
    // longer exists gives no reply and counts as not viewable.
    static bool isViewable(test::TestClient& client, xcb_window_t window) {
        auto* attributes = xcb_get_window_attributes_reply(
            client.connection(), xcb_get_window_attributes(client.connection(), window), nullptr);
        const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return viewable;
    }
    // Records from this call on, so it comes before the programs whose notifications a test wants.
    // Each observer captures its own name, which is how the shared list tells the kinds apart.
    void observeAll(Workspace& workspace) {
        for (const char* name :
             {WorkspaceNotification::didLaunchApplication, WorkspaceNotification::didTerminateApplication,
              WorkspaceNotification::didActivateApplication, WorkspaceNotification::didDeactivateApplication,
              WorkspaceNotification::didHideApplication, WorkspaceNotification::didUnhideApplication}) {
            workspace
                .addObserver(name,
                             [this, name](const std::optional<RunningApplication>& application) {
                                 posted.push_back({name, application ? application->processIdentifier : 0});
                             })
                .store(observers);
        }
    }
    // Searches everything recorded since the start or the last clear, and says nothing about order
    // or how often a notification came.
    bool wasPosted(const char* name, std::int32_t pid) const {
        return std::any_of(posted.begin(), posted.end(),
                           [&](const Posted& p) { return p.name == name && p.pid == pid; });
    }
    // Returns a copy taken now, which doesn't follow later changes. Tests call it again to see a
    // new name or identifier.
    static std::optional<RunningApplication> running(Workspace& workspace, std::int32_t pid) {
        for (auto& application : workspace.runningApplications()) {
            if (application.processIdentifier == pid) {
                return application;
            }
        }
        return std::nullopt;
    }
    // The tracker lists windows from front to back, so this is the process's topmost window. It
    // gives 0, which is no valid X window id, while the process has none, so tests can wait on it.
    static std::uint32_t windowOf(DesktopPlatform& host, std::int32_t pid) {
        for (const auto* window : host.windowTracker()->frontToBack()) {
            if (window->pid == pid) {
                return window->id;
            }
        }
        return 0;
    }

    // Declared before the observers and so destroyed after them: an observer appends to this list
    // for as long as it is registered.
    std::vector<Posted> posted;
    std::vector<Cancellable> observers;
};

TEST_F(X11ApplicationsTest, applicationsLaunchActivateHideAndQuitWithTheirWindows) {
    // The entry is there before the host starts. Its file name gives the identifier, and its
    // StartupWMClass matches the class xterm sets on its window.
    const auto entry =
        writeEntry("org.example.Terminal", "Name=Example Terminal\nExec=xterm\nStartupWMClass=XTerm\n");
    DesktopPlatform& host = startHost();
    Workspace& workspace = host.workspace();
    observeAll(workspace);

    auto first = ChildProcess::start({"xterm"});
    ASSERT_TRUE(
        waitUntil([&] { return wasPosted(WorkspaceNotification::didLaunchApplication, first->pid()); }));
    const auto application = running(workspace, first->pid());
    ASSERT_TRUE(application);
    EXPECT_EQ(application->bundleUrl, Url::fileUrl(entry));
    EXPECT_EQ(application->bundleIdentifier, "org.example.Terminal");
    EXPECT_EQ(application->localizedName, "Example Terminal");
    EXPECT_EQ(application->activationPolicy, RunningApplication::ActivationPolicy::regular);
    // Launching and coming to the front are separate events. The second terminal must not start
    // before the first is in front, or the first would have nothing to be deactivated from.
    ASSERT_TRUE(waitUntil([&] { return workspace.frontmostApplication() == application; }));

    auto second = ChildProcess::start({"xterm"});
    ASSERT_TRUE(
        waitUntil([&] { return wasPosted(WorkspaceNotification::didActivateApplication, second->pid()); }));
    // Checked without a wait: once the second terminal's activation has been seen, the first one's
    // deactivation must already have been posted.
    EXPECT_TRUE(wasPosted(WorkspaceNotification::didDeactivateApplication, first->pid()));
    EXPECT_EQ(workspace.frontmostApplication()->processIdentifier, second->pid());

    const std::uint32_t window = windowOf(host, second->pid());
    // The change is made by an outside tool, not through the workspace. Minimizing the
    // application's one window has to count as hiding the application.
    runCommand({"xdotool", "windowminimize", std::to_string(window)});
    EXPECT_TRUE(
        waitUntil([&] { return wasPosted(WorkspaceNotification::didHideApplication, second->pid()); }));
    // With -i wmctrl takes the window by its number, needed here because both terminals may have
    // the same title. Activating a minimized window also brings it back.
    runCommand({"wmctrl", "-i", "-a", std::to_string(window)});
    EXPECT_TRUE(
        waitUntil([&] { return wasPosted(WorkspaceNotification::didUnhideApplication, second->pid()); }));

    // Noted while the process still runs, as the checks below need it after the end.
    const std::int32_t gone = second->pid();
    second->stop();
    EXPECT_TRUE(waitUntil([&] { return wasPosted(WorkspaceNotification::didTerminateApplication, gone); }));
    EXPECT_FALSE(running(workspace, gone));
    // Both terminals belong to the same entry, so the end of one must not take the other off the
    // list.
    EXPECT_TRUE(running(workspace, first->pid()));
}

TEST_F(X11ApplicationsTest, openingARunningApplicationActivatesItInsteadOfStartingAnother) {
    const auto entry = writeEntry("xterm", "Name=XTerm\nExec=xterm\n");
    DesktopPlatform& host = startHost();
    Workspace& workspace = host.workspace();
    auto terminal = ChildProcess::start({"xterm"});
    auto other = ChildProcess::start({"xclock"});
    ASSERT_TRUE(
        waitUntil([&] { return running(workspace, terminal->pid()) && running(workspace, other->pid()); }));
    ASSERT_TRUE(waitUntil([&] { return windowOf(host, other->pid()) != 0; }));
    // The terminal is brought forward and then minimized, so opening it has to restore its window
    // as well as activate it.
    runCommand({"wmctrl", "-i", "-a", std::to_string(windowOf(host, terminal->pid()))});
    runCommand({"xdotool", "windowminimize", std::to_string(windowOf(host, terminal->pid()))});
    // Either nothing or another application may be in front after the minimizing. The check for no
    // value comes first because the second half dereferences it.
    ASSERT_TRUE(waitUntil([&] {
        return workspace.frontmostApplication() == std::nullopt ||
               workspace.frontmostApplication()->processIdentifier != terminal->pid();
    }));

    // The outer optional says whether the completion has run, the inner one holds its error. A
    // finished call without an error is thus a value that contains nothing, which has_value()
    // still reports as finished.
    std::optional<std::optional<std::string>> outcome;
    workspace.openApplication(Url::fileUrl(entry), OpenConfiguration{},
                              [&](std::optional<std::string> error) { outcome = error; });
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, std::nullopt);
    // The window manager carries the activation out after the request, on a busy machine later.
    EXPECT_TRUE(waitUntil([&] {
        const auto frontmost = workspace.frontmostApplication();
        return frontmost && frontmost->processIdentifier == terminal->pid();
    }));
    // Counts by identifier and not by pid, so a second xterm started by mistake would make this 2.
    std::size_t terminals = 0;
    for (const auto& application : workspace.runningApplications()) {
        terminals += application.bundleIdentifier == "xterm" ? 1 : 0;
    }
    EXPECT_EQ(terminals, 1U);
}

TEST_F(X11ApplicationsTest, anApplicationHidesAllItsWindowsAndComesBackWithAllOfThem) {
    writeEntry("org.example.Terminal", "Name=Example Terminal\nExec=xterm\nStartupWMClass=XTerm\n");
    DesktopPlatform& host = startHost();
    Workspace& workspace = host.workspace();
    observeAll(workspace);
    auto terminal = ChildProcess::start({"xterm"});
    ASSERT_TRUE(waitUntil([&] { return running(workspace, terminal->pid()).has_value(); }));
    // A copy that outlives the application, used at the end to ask for something already gone.
    const RunningApplication application = *running(workspace, terminal->pid());

    EXPECT_TRUE(workspace.hideApplication(application));
    EXPECT_TRUE(
        waitUntil([&] { return wasPosted(WorkspaceNotification::didHideApplication, terminal->pid()); }));
    EXPECT_TRUE(workspace.activateAllWindows(application));
    EXPECT_TRUE(
        waitUntil([&] { return wasPosted(WorkspaceNotification::didUnhideApplication, terminal->pid()); }));
    // Read at once: by the time the unhiding is announced, the application must also be in front.
    EXPECT_EQ(workspace.frontmostApplication()->processIdentifier, terminal->pid());

    // An application that has quit is left alone.
    terminal->stop();
    // The process ends before the workspace notices. Only once it is off the list must the old
    // copy be refused, with false from both calls.
    ASSERT_TRUE(waitUntil([&] { return !running(workspace, application.processIdentifier); }));
    EXPECT_FALSE(workspace.hideApplication(application));
    EXPECT_FALSE(workspace.activateAllWindows(application));
}

TEST_F(X11ApplicationsTest, quittingAnApplicationClosesItsWindowsSoThatItMayAskToSaveInFront) {
    DesktopPlatform& host = startHost();
    Workspace& workspace = host.workspace();
    // A helper program that answers a request to close with a window titled "Save changes?" and
    // keeps running.
    auto notes = ChildProcess::start({KORVANE_ASKS_TO_SAVE_WINDOW});
    // Not xterm: it answers a close by hanging up its shell and waits for the shell to end, so a
    // close that comes while the shell is still starting (a loaded machine) left it running.
    auto clock = ChildProcess::start({"xclock"});
    ASSERT_TRUE(
        waitUntil([&] { return running(workspace, notes->pid()) && running(workspace, clock->pid()); }));
    // The editor lies behind another application's window, which has the focus.
    auto terminal = ChildProcess::start({"xterm"});
    // The question has to take the front away from a different application, so the terminal must
    // really hold it before the request is made.
    ASSERT_TRUE(waitUntil([&] {
        const auto frontmost = workspace.frontmostApplication();
        return frontmost && frontmost->processIdentifier == terminal->pid();
    }));
    // Looks through the tracker anew on each call and gives null until the question is open. The
    // test calls it again each time and doesn't keep the pointer over a wait.
    const auto question = [&]() -> const WindowFacts* {
        for (const auto* window : host.windowTracker()->frontToBack()) {
            if (window->pid == notes->pid() && window->title == "Save changes?") {
                return window;
            }
        }
        return nullptr;
    };

    // True means that the request went out, not that the application has ended: the editor is
    // still running further down.
    EXPECT_TRUE(workspace.terminate(*running(workspace, notes->pid())));
    EXPECT_TRUE(waitUntil([&] { return question() != nullptr; })) << notes->howItEnded();
    // The question opens in front, with the focus, where the user can answer it.
    EXPECT_TRUE(waitUntil([&] {
        return question() != nullptr && host.windowTracker()->activeWindow() == question()->id;
    })) << "active window "
        << host.windowTracker()->activeWindow();
    EXPECT_TRUE(notes->isRunning()) << notes->howItEnded();

    // An application that takes the request as a close ends.
    EXPECT_TRUE(workspace.terminate(*running(workspace, clock->pid())));
    EXPECT_TRUE(waitUntil([&] { return !clock->isRunning(); })) << clock->howItEnded();
}

TEST_F(X11ApplicationsTest, aMinimizedApplicationIsAskedToQuitOnceItsWindowIsBackInPlace) {
    DesktopPlatform& host = startHost();
    Workspace& workspace = host.workspace();
    auto notes = ChildProcess::start({KORVANE_ASKS_TO_SAVE_WINDOW});
    ASSERT_TRUE(waitUntil([&] { return running(workspace, notes->pid()).has_value(); }));
    const std::uint32_t window = windowOf(host, notes->pid());
    // Copied while the window is still on the screen, as the place where the question is expected
    // later.
    const Rect placed = host.windowTracker()->window(window)->frame;
    ASSERT_TRUE(workspace.hideApplication(*running(workspace, notes->pid())));
    // Minimized a while ago, as a user's: the window manager's frame has gone from the screen.
    test::TestClient client;
    // Hiding is finished only when the window manager has unmapped its frame. Asking earlier would
    // test a window that hadn't left the screen yet.
    ASSERT_TRUE(waitUntil([&] { return !isViewable(client, parentOf(client, window)); }));
    const auto question = [&]() -> const WindowFacts* {
        for (const auto* facts : host.windowTracker()->frontToBack()) {
            if (facts->pid == notes->pid() && facts->title == "Save changes?") {
                return facts;
            }
        }
        return nullptr;
    };

    // Takes over logging when constructed and gives it back to the host when destroyed, so a
    // failed assertion that leaves the test early also restores it. It keeps the format and not
    // the finished message, so the search below sees the text without its filled-in values.
    struct Recorder : LogSink {
        explicit Recorder(LogSink& host) : host(host) { Logger::setSink(this); }
        ~Recorder() override { Logger::setSink(&host); }
        void write(const LogRecord& record) override { formats.push_back(record.format); }
        LogSink& host;
        std::vector<std::string> formats;
    } recorder(host.logSink());
    EXPECT_TRUE(workspace.terminate(*running(workspace, notes->pid())));
    // Read directly after terminate returns, so it covers what was logged during that call.
    EXPECT_EQ(std::count_if(recorder.formats.begin(), recorder.formats.end(),
                            [](const std::string& format) {
                                return format.find("did not come back") != std::string::npos;
                            }),
              0)
        << "asked as soon as the window was back, not at the wait's bound";
    ASSERT_TRUE(waitUntil([&] { return question() != nullptr; })) << notes->howItEnded();
    // The editor puts its question over its window as it finds it when asked: where the window was.
    const QRect shown = QGuiApplication::primaryScreen()->geometry();
    const Rect screen(shown.x(), shown.y(), shown.width(), shown.height());
    // Declared outside the wait so that a failure can print the last position seen.
    Rect asked;
    // The question must lie wholly on the screen and also overlap the window's old place. A
    // question placed over a window still out of sight would fail one of the two.
    EXPECT_TRUE(waitUntil([&] {
        asked = question()->frame;
        return screen.contains(asked) && asked.intersects(placed);
    })) << "the question at "
        << asked.minX() << "," << asked.minY() << ", the window at " << placed.minX() << "," << placed.minY();
}

// An X client states through WM_DELETE_WINDOW that it can be asked to close. For one that doesn't,
// a window manager can merely cut the connection, so the workspace signals the process instead.
TEST_F(X11ApplicationsTest, anApplicationWhoseWindowCannotBeAskedToCloseIsSentSigterm) {
    DesktopPlatform& host = startHost();
    Workspace& workspace = host.workspace();
    auto old = ChildProcess::start({KORVANE_ASKS_TO_SAVE_WINDOW, "--without-delete-window"});
    ASSERT_TRUE(waitUntil([&] { return running(workspace, old->pid()).has_value(); }));

    EXPECT_TRUE(workspace.terminate(*running(workspace, old->pid())));
    ASSERT_TRUE(waitUntil([&] { return !old->isRunning(); }));
    // Not disconnected by the window manager: the signal lets it end as it chooses.
    EXPECT_EQ(old->howItEnded(), "was killed by signal " + std::to_string(SIGTERM));
}

TEST_F(X11ApplicationsTest, anApplicationWithoutADesktopEntryShowsItsWindowIcon) {
    DesktopPlatform& host = startHost();
    auto clock = ChildProcess::start({"xclock"});
    ASSERT_TRUE(waitUntil([&] { return running(host.workspace(), clock->pid()).has_value(); }));
    const auto application = *running(host.workspace(), clock->pid());
    // Without an entry there is no identifier, but the application still has a URL, under which
    // its name and icon can be asked for.
    EXPECT_EQ(application.bundleIdentifier, std::nullopt);
    EXPECT_EQ(application.localizedName, "XClock");
    ASSERT_TRUE(application.bundleUrl);
    const std::uint32_t window = windowOf(host, clock->pid());
    test::TestClient client;
    // The property holds width, height and then one ARGB value per pixel, row by row: 3 by 2 makes
    // 6 pixels, so 8 numbers in all. The last two pixels are fully transparent.
    client.setCardinals(window, "_NET_WM_ICON", {3, 2, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF, 0, 0});
    client.sync();
    // The tracker hears of the property later than the server. Waiting for a width of 3 shows that
    // it has read this icon, so the image asked for next is the new one.
    ASSERT_TRUE(waitUntil([&] {
        const auto* tracked = host.windowTracker()->window(window);
        return tracked && tracked->iconWidth == 3;
    }));
    const Image icon = host.workspace().iconForFile(application.bundleUrl->filePath());
    EXPECT_EQ(icon.size(), (Size{3, 2}));
}

// In a fresh home not even the data folder exists: an install while korvane runs makes the whole
// path to the user's applications folder and puts an entry in it; renaming the entry and the
// uninstall are followed too.
TEST_F(X11ApplicationsTest, anApplicationInstalledRenamedAndRemovedWhileKorvaneRunsFollowsItsEntry) {
    // Removes the data folder that holds the applications folder, before the host starts, so the
    // host can't simply watch a folder that already exists.
    std::filesystem::remove_all(applications().parent_path());
    DesktopPlatform& host = startHost();
    RunningAppsMonitor monitor(host.workspace(), host.scheduler());
    auto eyes = ChildProcess::start({"xeyes"});
    // Both are needed: the process may be listed before its window is tracked.
    ASSERT_TRUE(waitUntil([&] {
        return windowOf(host, eyes->pid()) != 0 && running(host.workspace(), eyes->pid()).has_value();
    }));
    // Kept as the identity without an entry. After the entry is removed the application must
    // return to this same URL.
    const auto before = *running(host.workspace(), eyes->pid());
    ASSERT_TRUE(before.bundleUrl);
    EXPECT_EQ(before.bundleIdentifier, std::nullopt);
    EXPECT_EQ(host.workspace().applicationName(*before.bundleUrl), "xeyes");

    QImage icon(24, 24, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    const std::string iconFile = home.filePath("eyes.png").toStdString();
    ASSERT_TRUE(icon.save(QString::fromStdString(iconFile)));
    // The folders come first and the entry afterwards, in separate steps, so the host has to
    // follow the path as it grows and not miss the file put in at its end.
    std::filesystem::create_directories(applications());
    const auto entry = writeEntry("org.example.Eyes", "Name=Eyes\nExec=xeyes\nIcon=" + iconFile + "\n");
    ASSERT_TRUE(waitUntil([&] {
        const auto application = running(host.workspace(), eyes->pid());
        return application && application->bundleIdentifier.has_value();
    }));
    const auto installed = *running(host.workspace(), eyes->pid());
    EXPECT_EQ(installed.bundleIdentifier, "org.example.Eyes");
    EXPECT_EQ(installed.bundleUrl, Url::fileUrl(entry));
    EXPECT_EQ(installed.localizedName, "Eyes");
    // What the docks ask of the entry is read away from the loop.
    EXPECT_TRUE(waitUntil([&] { return host.workspace().applicationName(*installed.bundleUrl) == "Eyes"; }));
    // The image may not be ready at the first request, so it is asked for through a helper that
    // waits for its arrival. Its size matches the 24 by 24 file saved above.
    EXPECT_EQ(test::whenArrived(host.images(), [&] { return host.workspace().iconForFile(entry); }).size(),
              (Size{24, 24}));
    // The docks hear of it: the running application is now the entry.
    ASSERT_TRUE(waitUntil([&] { return monitor.runningBundleURLs->contains(Url::fileUrl(entry)); }));
    // The entry's URL has to take the place of the old one, not stand beside it, or one running
    // program would count twice.
    EXPECT_FALSE(monitor.runningBundleURLs->contains(*before.bundleUrl));

    const auto renamed = applications() / "org.example.EyesTest.desktop";
    std::filesystem::rename(entry, renamed);
    // The contents are unchanged, so the new identifier can come only from the new file name.
    ASSERT_TRUE(waitUntil([&] {
        const auto application = running(host.workspace(), eyes->pid());
        return application && application->bundleIdentifier == "org.example.EyesTest";
    }));
    EXPECT_EQ(running(host.workspace(), eyes->pid())->bundleUrl, Url::fileUrl(renamed));

    std::filesystem::remove(renamed);
    // The process must still be listed, now without an identifier: removing an entry doesn't end
    // the program that runs under it.
    ASSERT_TRUE(waitUntil([&] {
        const auto application = running(host.workspace(), eyes->pid());
        return application && !application->bundleIdentifier.has_value();
    }));
    EXPECT_EQ(running(host.workspace(), eyes->pid())->bundleUrl, before.bundleUrl);
    EXPECT_EQ(host.workspace().applicationName(*before.bundleUrl), "xeyes");
    EXPECT_TRUE(waitUntil([&] { return !monitor.runningBundleURLs->contains(Url::fileUrl(renamed)); }));
}

// An entry replaced while korvane runs, as an installer replaces it (a new icon here), is
// announced once the entries have been read again, so that the docks take its new icon.
TEST_F(X11ApplicationsTest, entriesReadAgainAfterAnEntryIsReplacedAreAnnounced) {
    const auto entry = writeEntry("org.example.Clock", "Name=Clock\nExec=xclock\nIcon=old\n");
    DesktopPlatform& host = startHost();
    int announced = 0;
    const Cancellable observer =
        host.workspace().addObserver(WorkspaceNotification::didChangeApplicationEntries,
                                     [&](const std::optional<RunningApplication>& application) {
                                         // The notification is about the entries as a whole, so it
                                         // names no application.
                                         EXPECT_EQ(application, std::nullopt);
                                         ++announced;
                                     });
    // Written beside the entry under a name that doesn't end in .desktop, so the unfinished file
    // isn't an entry itself.
    const auto replacement = applications() / ".org.example.Clock.part";
    // The unnamed stream is destroyed at the end of this statement, which closes the file. The
    // rename therefore moves complete contents.
    std::ofstream(replacement) << "[Desktop Entry]\nType=Application\nName=Clock\nExec=xclock\nIcon=new\n";
    // Renaming within one folder replaces the old file in one step, so there is no moment at which
    // the entry is missing.
    std::filesystem::rename(replacement, entry);
    // One replacement may lead to more than one reading, so the number of announcements is left
    // open.
    EXPECT_TRUE(waitUntil([&] { return announced > 0; }));
}

// The application in front changes identity when its entry is installed: it ends and launches
// under the new one, and stays in front without anyone switching to it.
TEST_F(X11ApplicationsTest, theFrontApplicationTakingAnEntryIsNotActivatedAgain) {
    DesktopPlatform& host = startHost();
    Workspace& workspace = host.workspace();
    observeAll(workspace);
    auto terminal = ChildProcess::start({"xterm"});
    ASSERT_TRUE(waitUntil([&] {
        const auto front = workspace.frontmostApplication();
        return front && front->processIdentifier == terminal->pid();
    }));
    // Drops the terminal's own launch and activation. Left in the list, the first would satisfy
    // the launch check below without a new launch, and the second would break the check that
    // nothing was activated.
    posted.clear();

    writeEntry("org.example.Terminal", "Name=Example Terminal\nExec=xterm\nStartupWMClass=XTerm\n");
    ASSERT_TRUE(waitUntil([&] {
        const auto application = running(workspace, terminal->pid());
        return application && application->bundleIdentifier == "org.example.Terminal";
    }));
    // The same process ends and launches again only as far as the workspace is concerned. The pid
    // stays the same, so both notifications carry it.
    EXPECT_TRUE(wasPosted(WorkspaceNotification::didTerminateApplication, terminal->pid()));
    EXPECT_TRUE(wasPosted(WorkspaceNotification::didLaunchApplication, terminal->pid()));
    EXPECT_FALSE(wasPosted(WorkspaceNotification::didDeactivateApplication, terminal->pid()));
    EXPECT_FALSE(wasPosted(WorkspaceNotification::didActivateApplication, terminal->pid()));
    // Compares whole records, so the application in front must already be the one with the new
    // identity.
    EXPECT_EQ(workspace.frontmostApplication(), running(workspace, terminal->pid()));
}

// The entry a launcher recorded in a process is a file the launcher chose, anywhere: while its read
// is held, the window's application is known by what the window says, and it takes the entry's
// name once the read is answered.
TEST_F(X11ApplicationsTest, aLauncherEntryWhoseReadIsHeldHoldsNeitherTheLoopNorTheWindowsApplication) {
    // A mounted file system that keeps a read of its file waiting until release is called, or
    // gives up by itself after the given limit.
    test::HeldFileSystem held(home.filePath("held").toStdString(),
                              "[Desktop Entry]\nType=Application\nName=Held Clock\nExec=xclock\n",
                              {"--give-up-after", "90"});
    ASSERT_TRUE(held.mount()) << held.problem();
    DesktopPlatform& host = startHost();
    Workspace& workspace = host.workspace();
    const auto entry = held.file("org.example.HeldClock.desktop");
    // env replaces itself with xclock, so the child's pid is that of the clock and the variable is
    // in its environment, where the host finds the entry's path.
    auto clock = ChildProcess::start({"env", "GIO_LAUNCHED_DESKTOP_FILE=" + entry.string(), "xclock"});
    // This limit lies above the one given to the file system. If the loop were stuck in the read,
    // the file system would give up first and the next check would say so, where otherwise the
    // test would only time out.
    ASSERT_TRUE(waitUntil([&] { return held.holdsARead() && running(workspace, clock->pid()); },
                          std::chrono::seconds(120)));
    EXPECT_FALSE(held.gaveUp()) << "the loop waited for the read until it failed";
    // With the entry unread, the name comes from the window. It is the same name a clock without
    // an entry has.
    EXPECT_EQ(running(workspace, clock->pid())->localizedName, "XClock");

    held.release();
    ASSERT_TRUE(waitUntil([&] {
        const auto application = running(workspace, clock->pid());
        return application && application->localizedName == "Held Clock";
    }));
    // The identifier comes from the file's name although the file lies outside the applications
    // folder.
    EXPECT_EQ(running(workspace, clock->pid())->bundleIdentifier, "org.example.HeldClock");
    EXPECT_EQ(running(workspace, clock->pid())->bundleUrl, Url::fileUrl(entry));
}

TEST_F(X11ApplicationsTest, korvaneItselfIsNeverRunningButIsInFrontWhenItsWindowIs) {
    DesktopPlatform& host = startHost();
    bool becameActive = false;
    auto observer = host.notificationCenter().addObserver(applicationDidBecomeActiveNotification,
                                                          [&] { becameActive = true; });
    // The window belongs to the test's own process, which here stands for korvane itself.
    QWidget window;
    window.setWindowTitle("Korvane settings");
    window.resize(300, 200);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(waitUntil([&] {
        const auto front = host.workspace().frontmostApplication();
        return front && front->bundleIdentifier == DesktopBundleInfo::identifier;
    })) << runCommand({"xprop", "-root", "_NET_ACTIVE_WINDOW", "_NET_CLIENT_LIST"});
    EXPECT_TRUE(waitUntil([&] { return becameActive; }));
    // Being in front and being listed are separate: the process is reported as frontmost above,
    // yet it is left out of the running applications.
    EXPECT_FALSE(running(host.workspace(), host.application().processIdentifier()));
}

} // namespace
} // namespace korvane
