/*
 * Drives the observer with a simulated accessibility tree that stands for the Dock process and its
 * item list. A test sets the list's selected children, posts the selection notification and runs
 * the loop; the observer resolves the selected item to a running application and calls back with
 * it and its frame, or reports that nothing is hovered. Both callbacks write into one list of
 * strings, which the tests compare. Other tests cover the trust check, the five-second timer that
 * notices a new Dock process, and teardown with work still queued.
 */
#include "Services/NativeDockObserver.hpp"
#include "SimulatedMac.hpp"

#include <gtest/gtest.h>
#include <memory>

using namespace korvane;

namespace {

constexpr const char* selectionChanged = "AXSelectedChildrenChanged";
constexpr const char* resubscribed = "Dock process changed — re-subscribing AX observer.";

// The parameters follow the order that reads best in the tests, not the order of the aggregate,
// which starts with the bundle URL. Leaving the bundle out gives an application that can be
// matched by identifier or name but has no URL.
RunningApplication app(std::int32_t pid, std::string name, std::optional<std::string> identifier,
                       std::optional<Url> bundle = std::nullopt) {
    return {std::move(bundle), std::move(identifier), pid, RunningApplication::ActivationPolicy::regular,
            std::move(name),   std::nullopt};
}

// Members are destroyed in reverse order, so observer, declared last, goes first, while the
// simulated services it refers to and the events list its callbacks write to still exist.
class NativeDockObserverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ax.trusted = true;
        // The text holds name, process id, origin and size, so one string comparison checks the
        // application and its frame together. The process id tells apart two applications of the
        // same name. Coordinates are cut to whole numbers.
        observer.onDockItemHovered = [this](const RunningApplication& application, const Rect& frame) {
            events.push_back(
                "hovered " + application.localizedName + " " + std::to_string(application.processIdentifier) +
                " at " + std::to_string(int(frame.origin.x)) + "," + std::to_string(int(frame.origin.y)) +
                " " + std::to_string(int(frame.size.width)) + "x" + std::to_string(int(frame.size.height)));
        };
        observer.onDockItemUnhovered = [this] { events.push_back("unhovered"); };
    }

    // A Dock process whose application element holds some other child before its item list.
    AXUIElement launchDock(std::int32_t pid) {
        workspace.launch(app(pid, "Dock", "com.apple.dock"));
        const AXUIElement application = ax.createApplication(pid);
        const AXUIElement group = ax.makeElement(pid);
        ax.setAttribute(group, "AXRole", "AXGroup");
        const AXUIElement list = ax.makeElement(pid);
        ax.setAttribute(list, "AXRole", "AXList");
        // The group comes first, so an observer that took the first child instead of looking for
        // the AXList role would subscribe to the wrong element.
        ax.setAttribute(application, "AXChildren", AXValueArray{group, list});
        return list;
    }

    // Builds the item in the process dockPid, so a test that restarts the Dock has to change
    // dockPid before calling this. The item has a frame but no URL or title; the caller adds those
    // it needs. The subrole is an AXValue so that other kinds can be passed.
    AXUIElement dockItem(AXValue subrole = "AXApplicationDockItem") {
        const AXUIElement item = ax.makeElement(dockPid);
        ax.setAttribute(item, "AXSubrole", std::move(subrole));
        ax.setAttribute(item, "AXPosition", Point{300, 1050});
        ax.setAttribute(item, "AXSize", Size{64, 70});
        return item;
    }

    // Changing the attribute announces nothing by itself, so the notification is posted by hand.
    // The loop then has to run, since the observer handles the notification on a later turn.
    void select(AXUIElement list, AXValue selection) {
        ax.setAttribute(list, "AXSelectedChildren", std::move(selection));
        ax.postNotification(list, selectionChanged);
        mac.loop().runPending();
    }

    // Empties the list as it returns it, so the next check sees just the events since this one.
    std::vector<std::string> takeEvents() { return std::exchange(events, {}); }

    SimulatedMac mac;
    SimAccessibility& ax = mac.accessibility();
    SimWorkspace& workspace = mac.workspace();
    std::int32_t dockPid = 100;
    Url safariUrl = Url::fileUrl("/Applications/Safari.app", true);
    std::vector<std::string> events;
    NativeDockObserver observer{ax, workspace, mac.loop()};
};

} // namespace

TEST_F(NativeDockObserverTest, StartsOnlyWithTrustAndOnlyOnce) {
    const AXUIElement list = launchDock(dockPid);
    ax.trusted = false;
    observer.start();
    EXPECT_FALSE(observer.isRunning());
    // A refused start must leave no timer behind either, so gaining trust later does not start the
    // observer until start is called again.
    EXPECT_EQ(mac.loop().pendingTimerCount(), 0u);
    EXPECT_TRUE(
        mac.log().contains("Native Dock observer not started — Accessibility not granted.", "preview"));

    ax.trusted = true;
    observer.start();
    // The second call must add nothing: one observer, one registration, one timer and one log line
    // remain. A double registration would report each hover twice.
    observer.start();
    EXPECT_TRUE(observer.isRunning());
    EXPECT_EQ(ax.liveObserverCount(), 1u);
    EXPECT_EQ(ax.registrationCount(list, selectionChanged), 1u);
    EXPECT_EQ(mac.loop().pendingTimerCount(), 1u);
    EXPECT_EQ(mac.log().count("Native Dock observer started.", "preview"), 1u);

    // The second stop finds nothing running and logs nothing, hence the count of 1 below.
    observer.stop();
    observer.stop();
    EXPECT_FALSE(observer.isRunning());
    EXPECT_EQ(ax.liveObserverCount(), 0u);
    EXPECT_EQ(mac.loop().pendingTimerCount(), 0u);
    EXPECT_EQ(mac.log().count("Native Dock observer stopped.", "preview"), 1u);
}

TEST_F(NativeDockObserverTest, ResolvesTheSelectedItemToARunningApplication) {
    const AXUIElement list = launchDock(dockPid);
    // Safari has a known bundle and is running, while Pages has a known bundle but is never
    // launched. The two applications called Notes make a match by name ambiguous; 501 was launched
    // first and is the one expected.
    workspace.bundles[safariUrl] = "com.apple.Safari";
    workspace.bundles[Url::fileUrl("/Applications/Pages.app", true)] = "com.apple.Pages";
    workspace.launch(app(501, "Notes", "com.apple.Notes"));
    workspace.launch(app(502, "Safari", "com.apple.Safari", safariUrl));
    workspace.launch(app(503, "Notes", "org.other.Notes"));
    observer.start();

    struct Case {
        const char* what;
        // A function, so the elements of a case are created when its turn comes in the loop.
        std::function<AXValue()> selection;
        std::string expected;
    };
    // Leaving url or title out means the attribute does not exist on the element. Both are
    // AXValue, so a case can also set one of the wrong type, such as a URL given as text.
    const auto item = [&](AXValue subrole, std::optional<AXValue> url, std::optional<AXValue> title) {
        const AXUIElement element = dockItem(std::move(subrole));
        if (url) {
            ax.setAttribute(element, "AXURL", *url);
        }
        if (title) {
            ax.setAttribute(element, "AXTitle", *title);
        }
        return element;
    };
    // The first case titles its item "Browser" yet expects "Safari": the match is made by bundle,
    // and the reported name is that of the running application, not of the item. An item that
    // matches neither by bundle nor by title is reported as unhovered, as with Pages.
    const std::vector<Case> cases{
        {"an application found by its bundle",
         [&] { return AXValueArray{item("AXApplicationDockItem", safariUrl, AXValue("Browser"))}; },
         "hovered Safari 502 at 300,1050 64x70"},
        {"only the first selected child counts",
         [&] {
             return AXValueArray{item("AXApplicationDockItem", safariUrl, std::nullopt),
                                 item("AXFolderDockItem", std::nullopt, std::nullopt)};
         },
         "hovered Safari 502 at 300,1050 64x70"},
        {"no bundle URL: the first running application of that name",
         [&] { return AXValueArray{item("AXApplicationDockItem", std::nullopt, AXValue("Notes"))}; },
         "hovered Notes 501 at 300,1050 64x70"},
        {"a URL as text is no URL",
         [&] {
             return AXValueArray{
                 item("AXApplicationDockItem", AXValue(safariUrl.absoluteString()), AXValue("Notes"))};
         },
         "hovered Notes 501 at 300,1050 64x70"},
        {"a bundle that is not running falls back to the title",
         [&] {
             return AXValueArray{item("AXApplicationDockItem", Url::fileUrl("/Applications/Pages.app", true),
                                      AXValue("Notes"))};
         },
         "hovered Notes 501 at 300,1050 64x70"},
        {"pinned but not running",
         [&] {
             return AXValueArray{item("AXApplicationDockItem", Url::fileUrl("/Applications/Pages.app", true),
                                      AXValue("Pages"))};
         },
         "unhovered"},
        {"a folder", [&] { return AXValueArray{item("AXFolderDockItem", safariUrl, AXValue("Safari"))}; },
         "unhovered"},
        {"no subrole", [&] { return AXValueArray{item("AXApplicationDockItem", safariUrl, std::nullopt)}; },
         ""},
        {"the pointer left the Dock", [] { return AXValueArray{}; }, "unhovered"},
        {"a selection that is no list of elements", [] { return AXValue("AXDockItem"); }, "unhovered"},
        {"a list holding something else", [] { return AXValueArray{AXValue(3)}; }, "unhovered"},
    };
    // Exactly one event is expected per selection. Several cases in a row end in "unhovered", so a
    // repeated unhover is reported again and not swallowed.
    for (const Case& c : cases) {
        AXValue selection = c.selection();
        // An empty expectation marks the "no subrole" case. Its item is built with a good subrole
        // and a URL that would match Safari; the subrole is then replaced by a number, so the
        // expected result turns into "unhovered".
        if (c.expected.empty()) {
            // The subrole is read as text only.
            ax.setAttribute(selection.get<AXValueArray>()->front().get<AXUIElement>()[0], "AXSubrole", 7);
        }
        select(list, selection);
        EXPECT_EQ(takeEvents(), std::vector<std::string>{c.expected.empty() ? "unhovered" : c.expected})
            << c.what;
    }

    ax.removeAttribute(list, "AXSelectedChildren");
    // Posted directly, because select would set the attribute again.
    ax.postNotification(list, selectionChanged);
    mac.loop().runPending();
    EXPECT_EQ(takeEvents(), std::vector<std::string>{"unhovered"}) << "an unreadable selection";
}

TEST_F(NativeDockObserverTest, UnreadableFramePartsCountAsZeroAndRepeatsAreReported) {
    const AXUIElement list = launchDock(dockPid);
    workspace.bundles[safariUrl] = "com.apple.Safari";
    workspace.launch(app(502, "Safari", "com.apple.Safari", safariUrl));
    observer.start();
    const AXUIElement item = dockItem();
    ax.setAttribute(item, "AXURL", safariUrl);
    // The position is missing and the size is a text, two ways of being unreadable. Each part
    // falls back to zero by itself: once the position is set, the second event has 12,34 but still
    // 0x0.
    ax.removeAttribute(item, "AXPosition");
    ax.setAttribute(item, "AXSize", AXValue("64x70"));

    select(list, AXValueArray{item});
    ax.setAttribute(item, "AXPosition", Point{12, 34});
    // Selecting the same item again yields a second event, so the observer does not filter out
    // repeats and a changed frame gets through.
    select(list, AXValueArray{item});
    EXPECT_EQ(takeEvents(),
              (std::vector<std::string>{"hovered Safari 502 at 0,0 0x0", "hovered Safari 502 at 12,34 0x0"}));
}

TEST_F(NativeDockObserverTest, ResubscribesWithinATickAfterTheDockRestarts) {
    const AXUIElement oldList = launchDock(dockPid);
    workspace.bundles[safariUrl] = "com.apple.Safari";
    workspace.launch(app(502, "Safari", "com.apple.Safari", safariUrl));
    observer.start();

    workspace.quit(dockPid);
    // dockItem reads this member, so it has to hold the new process id before the item below is
    // made.
    dockPid = 200;
    const AXUIElement newList = launchDock(dockPid);
    const AXUIElement item = dockItem();
    ax.setAttribute(item, "AXURL", safariUrl);

    // The check runs every 5 s from the start: nothing at 4.9 s, and the changed process id is
    // noticed at 5.0 s.
    mac.loop().advance(4.9);
    EXPECT_EQ(mac.log().count(resubscribed), 0u);
    mac.loop().advance(0.1);
    EXPECT_EQ(mac.log().count(resubscribed, "preview"), 1u);
    EXPECT_EQ(ax.liveObserverCount(), 1u);
    EXPECT_EQ(ax.registrationCount(oldList, selectionChanged), 0u);

    // The old list still holds a valid selection, but its registration is gone, so the
    // notification must cause no event.
    select(oldList, AXValueArray{item});
    EXPECT_TRUE(takeEvents().empty());
    select(newList, AXValueArray{item});
    EXPECT_EQ(takeEvents(), std::vector<std::string>{"hovered Safari 502 at 300,1050 64x70"});

    // Two more checks pass here, and both find the process id they already know.
    mac.loop().advance(10);
    EXPECT_EQ(mac.log().count(resubscribed), 1u) << "an unchanged Dock is left alone";
}

TEST_F(NativeDockObserverTest, KeepsLookingForAMissingDockButNotForAMissingList) {
    // A missing Dock does not make the start fail: the observer counts as running, and its timer
    // goes on looking.
    observer.start();
    EXPECT_TRUE(observer.isRunning());
    EXPECT_EQ(mac.log().count("Native Dock process not found.", "preview"), 1u);
    // Two checks at 5 s and 10 s each try again. With the attempt made by start, "not found" is
    // logged three times but the re-subscription only twice.
    mac.loop().advance(10);
    EXPECT_EQ(mac.log().count(resubscribed), 2u);
    EXPECT_EQ(mac.log().count("Native Dock process not found."), 3u);

    // The Dock comes back without an item list: one error, then no retries for that process.
    workspace.launch(app(dockPid, "Dock", "com.apple.dock"));
    mac.loop().advance(5);
    EXPECT_EQ(mac.log().count("Native Dock AXList not found.", "preview"), 1u);
    // Four more checks see the same process id, so neither message is logged again, although the
    // list is still missing.
    mac.loop().advance(20);
    EXPECT_EQ(mac.log().count(resubscribed), 3u);
    EXPECT_EQ(mac.log().count("Native Dock AXList not found."), 1u);
    EXPECT_EQ(ax.liveObserverCount(), 0u);
}

TEST_F(NativeDockObserverTest, AnnouncementsQueuedBeforeStopOrDestructionReachNoOne) {
    const AXUIElement list = launchDock(dockPid);
    workspace.bundles[safariUrl] = "com.apple.Safari";
    workspace.launch(app(502, "Safari", "com.apple.Safari", safariUrl));
    const AXUIElement item = dockItem();
    ax.setAttribute(item, "AXURL", safariUrl);
    // Set directly instead of through select, which would run the loop at once and leave no room
    // to queue the stop.
    ax.setAttribute(list, "AXSelectedChildren", AXValueArray{item});

    // The announcement is delivered first; the stop runs before the observer handles it.
    observer.start();
    ax.postNotification(list, selectionChanged);
    mac.loop().post([this] { observer.stop(); });
    mac.loop().runPending();
    EXPECT_TRUE(takeEvents().empty());

    auto doomed = std::make_unique<NativeDockObserver>(ax, workspace, mac.loop());
    doomed->onDockItemHovered = [this](const RunningApplication&, const Rect&) {
        events.push_back("hovered");
    };
    doomed->start();
    ax.postNotification(list, selectionChanged);
    // The object is destroyed between the delivery of the notification and its handling, so the
    // queued work must notice that its observer is gone. The loop runs while doomed, captured by
    // reference, is still in scope.
    mac.loop().post([&doomed] { doomed.reset(); });
    mac.loop().runPending();
    EXPECT_TRUE(takeEvents().empty());
    // The destructor has to unregister as well, since stop was never called on this observer.
    EXPECT_EQ(ax.liveObserverCount(), 0u);
}
