/*
 * Checks how windows are gathered, filtered, merged and turned into preview entries on a simulated
 * Mac. Windows come from the screen capture framework when it is available, access is granted and
 * the request succeeds, otherwise from the window server's list; both routes end in SystemWindow
 * values. For previews, windows are tested for eligibility, near duplicates merge, and
 * accessibility tabs can split a window into several entries before sorting. Fetched content is
 * cached in the shared enumerator, so a listing made after the simulated windows change may still
 * give the old ones until the loop's clock moves on or invalidate is called.
 */
#include "Services/WindowEnumerator.hpp"
#include "SimulatedMac.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

constexpr std::int32_t ownPID = 4242; // the simulated Mac's own process

// The owner's name is derived from the process number, so a window of process 10 titled "Owner 10"
// counts as titled like its application. Frame and visibility default to values that pass the
// filters.
SCWindow scWindow(std::uint32_t id, std::int32_t pid, const std::string& bundleID, const std::string& title,
                  Rect frame = {0, 0, 800, 600}, bool onScreen = true) {
    SCWindow window;
    window.windowID = id;
    window.frame = frame;
    window.title = title;
    window.isOnScreen = onScreen;
    window.owningApplication = SCRunningApplication{pid, bundleID, "Owner " + std::to_string(pid)};
    return window;
}

// The owner defaults to "Editor" and the title to something else, so a window passes the title
// rule unless a test sets another title. The bundle identifier is fixed; a test that needs another
// one, or none, overwrites the field.
SystemWindow systemWindow(std::uint32_t id, std::int32_t pid, Rect frame, bool onScreen = true,
                          std::string title = "Document", std::string owner = "Editor") {
    return SystemWindow{id, pid, "com.example.editor", std::move(owner), std::move(title), frame, onScreen};
}

// Without an executable argument that field stays empty, which matters when a window is matched to
// a bundle through its program. The name, "App 10" for process 10, is what a listing falls back on
// when a window has no usable owner name.
RunningApplication running(std::int32_t pid, const std::string& bundleID, const std::string& bundlePath,
                           const std::string& executable = {}) {
    RunningApplication app;
    app.processIdentifier = pid;
    app.bundleIdentifier = bundleID;
    app.bundleUrl = Url::fileUrl(bundlePath, true);
    if (!executable.empty()) {
        app.executableUrl = Url::fileUrl(executable);
    }
    app.localizedName = "App " + std::to_string(pid);
    return app;
}

// A window that the window server vouches for as a normal one (on X11: a managed window of the
// normal type).
SystemWindow normalWindow(std::uint32_t id, std::int32_t pid, Rect frame, bool onScreen = true) {
    SystemWindow window = systemWindow(id, pid, frame, onScreen);
    window.isNormalWindow = true;
    return window;
}

std::vector<std::uint32_t> ids(const std::vector<SystemWindow>& windows) {
    std::vector<std::uint32_t> out;
    for (const auto& window : windows) {
        out.push_back(window.windowID);
    }
    return out;
}

// An entry for a whole window reads w-30, and w-30-t-1 is the second tab of window 30, as tabs
// count from 0 in accessibility order. A list of identifiers thus shows both sorting and
// splitting.
std::vector<std::string> ids(const std::vector<PreviewItem>& items) {
    std::vector<std::string> out;
    for (const auto& item : items) {
        out.push_back(item.id);
    }
    return out;
}

class WindowEnumeratorTest : public ::testing::Test {
protected:
    SimulatedMac mac;
    SimScreenCapture& capture = mac.screenCapture();
    WindowEnumerator& enumerator = WindowEnumerator::shared();

    void SetUp() override { capture.granted = true; }

    // Runs a listing to its end on the loop and hands back its answer.
    template <class T, class Start> T await(Start start) {
        // The callback refers to this local, so it has to run within runPending and not later. If
        // it does not run, the test is marked failed and goes on with a default value, which is
        // why T must be default constructible.
        std::optional<T> answer;
        start([&](T value) { answer = std::move(value); });
        mac.loop().runPending();
        EXPECT_TRUE(answer.has_value());
        return answer.value_or(T{});
    }
    // Goes through the enumerator's cache, so with the framework in use a second call at the same
    // loop time gets the same content unless invalidate was called in between.
    std::vector<SystemWindow> all() {
        return await<std::vector<SystemWindow>>([&](auto done) { enumerator.allWindows(done); });
    }
};

} // namespace

TEST(WindowEnumerator, EligibilityNeedsSizeAndATitleOtherThanTheOwnersName) {
    struct Case {
        double width;
        double height;
        const char* title;
        bool eligible;
    };
    // A window 90 high may be at most 720 wide, 8 times its height, while at a height of 100 that
    // limit is gone. The title is compared with the owner's name trimmed and without regard to
    // case, but emptiness is judged on the raw text, so three spaces pass.
    const Case cases[] = {
        {100, 80, "Inbox", true},         // every bound inclusive: height 80, area exactly 8000
        {99, 80, "Inbox", false},         // area 7920
        {720, 90, "Inbox", true},         // a low window no wider than 8 x its height
        {721, 90, "Inbox", false},        // a toolbar strip
        {2000, 100, "Inbox", true},       // not low any more
        {800, 79, "Inbox", false},        // too short
        {800, 600, "", false},            // untitled
        {800, 600, "  editor \n", false}, // the owner's name apart from case and spaces
        {800, 600, "   ", true},          // spaces only: not the owner's name
        {800, 600, "Editor notes", true},
    };
    for (const auto& c : cases) {
        SystemWindow window = systemWindow(1, 1, {0, 0, c.width, c.height}, true, c.title);
        EXPECT_EQ(WindowEnumerator::isPreviewEligible(window), c.eligible)
            << c.width << " x " << c.height << " \"" << c.title << "\"";
        // Visibility must not change the verdict, because off-screen windows get preview entries
        // too; they are sorted behind the shown ones instead of being refused here.
        window.isOnScreen = false;
        EXPECT_EQ(WindowEnumerator::isPreviewEligible(window), c.eligible) << "off screen";
    }
    // A window the window server vouches for as a normal one may bear its application's name
    // (a terminal titled "xterm"); it still needs a title and the size.
    SystemWindow normal = systemWindow(1, 1, {0, 0, 800, 600}, true, "editor");
    normal.isNormalWindow = true;
    EXPECT_TRUE(WindowEnumerator::isPreviewEligible(normal));
    normal.title = "";
    EXPECT_FALSE(WindowEnumerator::isPreviewEligible(normal));
    normal.title = "editor";
    normal.frame = {0, 0, 800, 79};
    EXPECT_FALSE(WindowEnumerator::isPreviewEligible(normal));
}

TEST_F(WindowEnumeratorTest, ShareableContentListsOnlyOrdinaryWindowsOfOtherApplications) {
    SCWindow raised = scWindow(2, 10, "com.a", "Above");
    raised.windowLayer = 3;
    SCWindow ownerless = scWindow(6, 10, "com.a", "Nobody's");
    ownerless.owningApplication.reset();
    // Window 2 lies above the ordinary layer, 3 is 19 wide where 20 is enough, 4 belongs to this
    // process, 5 is a system component and 6 has no owner. Window 1 sits exactly on the 20 x 20
    // limit, and 7 shows that being off screen or having an empty identifier does not exclude a
    // window.
    capture.windows = {scWindow(1, 10, "com.a", "Kept", {0, 0, 20, 20}),
                       raised,
                       scWindow(3, 10, "com.a", "Narrow", {0, 0, 19, 300}),
                       scWindow(4, ownPID, "com.korvane", "Ours"),
                       scWindow(5, 11, "com.apple.controlcenter", "Control Centre"),
                       ownerless,
                       scWindow(7, 12, "", "No bundle identifier", {0, 0, 300, 200}, false)};
    // Takes the identifiers from the enumerator itself, so a later addition to its set is covered
    // as well. These windows share the number 100, which would show up in the answer if one got
    // through.
    for (const auto& excluded : WindowEnumerator::excludedBundleIDs()) {
        capture.windows.push_back(scWindow(100, 13, excluded, "System"));
    }

    const auto windows = all();

    EXPECT_EQ(ids(windows), (std::vector<std::uint32_t>{1, 7}));
    // Comparing the whole value also checks how the fields are carried over: the empty identifier
    // stays an empty string and does not turn into a missing one.
    EXPECT_EQ(windows[1],
              (SystemWindow{7, 12, "", "Owner 12", "No bundle identifier", {0, 0, 300, 200}, false}));
}

TEST_F(WindowEnumeratorTest, ContentWithoutWindowsIsAnEmptyAnswerWithoutTheWindowList) {
    // The list holds a window, so an empty answer proves that empty content is taken as a result
    // and not as a failure that needs the other source.
    mac.windowList().windows = {SimWindowList::makeWindow(1, 10, "App", {0, 0, 400, 300})};
    EXPECT_TRUE(all().empty());
    EXPECT_TRUE(mac.windowList().queries().empty());
}

TEST_F(WindowEnumeratorTest, TheWindowListAnswersWithoutAccessOrFrameworkOrWhenTheRequestFails) {
    // Window 1 exists in the list alone and window 2 in the content alone, so the number in the
    // answer tells which source was read.
    mac.windowList().windows = {SimWindowList::makeWindow(1, 10, "App", {0, 0, 400, 300})};
    capture.windows = {scWindow(2, 10, "com.a", "From content")};

    capture.contentError = "The operation couldn’t be completed";
    EXPECT_EQ(ids(all()), (std::vector<std::uint32_t>{1}));
    EXPECT_TRUE(
        mac.log().contains("SCShareableContent failed: The operation couldn’t be completed.", "preview"));
    EXPECT_FALSE(enumerator.cachedContent()) << "a failed fetch caches nothing";

    // Cleared so that missing access is the one remaining reason to fall back on the list.
    capture.contentError.reset();
    capture.granted = false;
    EXPECT_EQ(ids(all()), (std::vector<std::uint32_t>{1}));

    capture.granted = true;
    capture.frameworkAvailable = false;
    EXPECT_EQ(ids(all()), (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(capture.contentRequests().size(), 1u) << "only the failed request reached the framework";
}

TEST_F(WindowEnumeratorTest, WindowListEntriesAreReadWithThePlatformsLooseTyping) {
    capture.frameworkAvailable = false;
    // The owner's bundle identifier is looked up here by process number. That is how window 21 of
    // process 11 is recognised as the Dock's and left out.
    mac.workspace().running = {running(10, "com.example.mail", "/Applications/Mail.app"),
                               running(11, "com.apple.dock", "/System/Dock.app")};
    auto entry = [](std::uint32_t id, std::int32_t pid) {
        return SimWindowList::makeWindow(id, pid, "Mail", {0, 0, 400, 300});
    };
    auto noNumber = entry(1, 10);
    noNumber.erase(WindowInfoKey::number);
    auto noPID = entry(2, 10);
    noPID.erase(WindowInfoKey::ownerPID);
    // A layer has to be a number, so the text "0" drops the window. Alpha is more lenient: a
    // numeric 0 marks the window as off screen but keeps it, while a missing or text value leaves
    // it shown.
    auto textLayer = entry(3, 10);
    textLayer[WindowInfoKey::layer] = "0";
    auto small = SimWindowList::makeWindow(4, 10, "Mail", {0, 0, 400, 19});
    auto hidden = entry(5, 10);
    hidden[WindowInfoKey::alpha] = 0.0;
    auto noAlpha = entry(6, 10);
    noAlpha.erase(WindowInfoKey::alpha);
    auto textAlpha = entry(7, 10);
    textAlpha[WindowInfoKey::alpha] = "0";
    // Process 99 is not running, so there is neither an identifier nor a name to fall back on, and
    // the numeric title reads as empty. Window 9 below has an unusable owner name too, but its
    // process runs and supplies "App 10".
    auto unnamed = entry(8, 99);
    unnamed.erase(WindowInfoKey::ownerName);
    unnamed[WindowInfoKey::name] = 17;
    auto localized = entry(9, 10);
    localized[WindowInfoKey::ownerName] = 3.5;
    mac.windowList().windows = {noNumber, noPID,   textLayer, small,   entry(20, ownPID), entry(21, 11),
                                hidden,   noAlpha, textAlpha, unnamed, localized};

    const auto windows = all();

    ASSERT_EQ(ids(windows), (std::vector<std::uint32_t>{5, 6, 7, 8, 9}));
    EXPECT_FALSE(windows[0].isOnScreen);
    EXPECT_TRUE(windows[1].isOnScreen);
    EXPECT_TRUE(windows[2].isOnScreen);
    EXPECT_EQ(windows[0].ownerBundleID, "com.example.mail");
    EXPECT_EQ(windows[3].ownerBundleID, std::nullopt) << "no running application has that process";
    EXPECT_EQ(windows[3].ownerName, "");
    EXPECT_EQ(windows[3].title, "");
    EXPECT_EQ(windows[4].ownerName, "App 10");
}

TEST_F(WindowEnumeratorTest, TheServersWordThatAWindowIsNormalComesFromEitherSource) {
    SCWindow vouched = scWindow(1, 10, "com.a", "Owner 10");
    vouched.isNormalWindow = true;
    // Both titles equal their owner's name, yet both windows are listed: allWindows does not apply
    // the title rule of the previews.
    capture.windows = {vouched, scWindow(2, 10, "com.a", "Owner 10")};
    auto windows = all();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_TRUE(windows[0].isNormalWindow);
    EXPECT_FALSE(windows[1].isNormalWindow);

    // Only a Bool that is true counts.
    capture.frameworkAvailable = false;
    const auto entry = [](std::uint32_t id, std::optional<PropertyValue> normal) {
        auto window = SimWindowList::makeWindow(id, 10, "Mail", {0, 0, 400, 300});
        if (normal) {
            window[WindowInfoKey::isNormalWindow] = *normal;
        }
        return window;
    };
    mac.windowList().windows = {entry(1, true), entry(2, false), entry(3, 1), entry(4, std::nullopt)};
    // No time has passed since the first listing, yet four windows come back and not the two
    // cached ones: with the framework off, cached content is not used.
    windows = all();
    ASSERT_EQ(windows.size(), 4u);
    EXPECT_EQ((std::vector<bool>{windows[0].isNormalWindow, windows[1].isNormalWindow,
                                 windows[2].isNormalWindow, windows[3].isNormalWindow}),
              (std::vector<bool>{true, false, false, false}));
}

TEST_F(WindowEnumeratorTest, CallersShareOneFetchAndItsAnswerForHalfASecond) {
    capture.windows = {scWindow(1, 10, "com.a", "One")};
    std::vector<std::size_t> answers;
    const auto count = [&](const std::vector<SystemWindow>& windows) { answers.push_back(windows.size()); };
    // Nothing is answered until the loop runs, so the second call below arrives while this fetch
    // is still under way.
    enumerator.allWindows(count);
    enumerator.invalidate(); // leaves the running fetch alone: the next caller joins it
    enumerator.allWindows(count);
    mac.loop().runPending();
    EXPECT_EQ(answers, (std::vector<std::size_t>{1, 1}));
    EXPECT_EQ(capture.contentRequests().size(), 1u);
    EXPECT_TRUE(capture.contentRequests()[0].excludingDesktopWindows);
    // Off-screen windows must be part of the content, since listings return them too, marked as
    // not on screen.
    EXPECT_FALSE(capture.contentRequests()[0].onScreenWindowsOnly);
    ASSERT_TRUE(enumerator.cachedContent());

    mac.loop().advance(0.25);
    all();
    EXPECT_EQ(capture.contentRequests().size(), 1u) << "still fresh";
    // An age of exactly 0.5 is already stale here, whereas the thumbnail cache still reuses an
    // image that old.
    mac.loop().advance(0.25);
    all();
    EXPECT_EQ(capture.contentRequests().size(), 2u) << "half a second old is stale";

    // With no fetch under way, invalidate drops the stored content, so a third request goes out
    // although no time has passed.
    enumerator.invalidate();
    all();
    EXPECT_EQ(capture.contentRequests().size(), 3u);
}

TEST_F(WindowEnumeratorTest, AWindowMissingFromTheContentIsLookedForOnceMoreAfresh) {
    capture.windows = {scWindow(1, 10, "com.a", "One")};
    all(); // cached
    // Added after the fetch, so the cached content lacks window 2. The search reads the cache
    // first, misses, and finds the window through a second request.
    capture.windows.push_back(scWindow(2, 10, "com.a", "Two"));

    const auto found = await<std::optional<SCWindow>>([&](auto done) { enumerator.scWindow(2, done); });
    ASSERT_TRUE(found);
    EXPECT_EQ(found->windowID, 2u);
    EXPECT_EQ(capture.contentRequests().size(), 2u);

    const auto closed = await<std::optional<SCWindow>>([&](auto done) { enumerator.scWindow(9, done); });
    EXPECT_FALSE(closed);
    EXPECT_EQ(capture.contentRequests().size(), 3u) << "the fresh cache was read, then one more request";
    EXPECT_EQ(enumerator.cachedContent()->content.windows.size(), 2u);

    // Window 1 is still in the cached content, but without access the search does not hand it out.
    capture.granted = false;
    EXPECT_FALSE(await<std::optional<SCWindow>>([&](auto done) { enumerator.scWindow(1, done); }));
}

TEST(WindowEnumerator, NearDuplicatesOfOneProcessMergeIntoTheWindowThatSortsFirst) {
    // Overlap is measured against the smaller frame: inside covers just 78.75 % of the big one but
    // lies wholly within it, and so merges. Shifting by 150 leaves 850 x 800 in common, 680000 of
    // 800000 or exactly 85 %, which is enough; shifting by 151 leaves 84.9 %.
    const Rect big{0, 0, 1000, 800};
    const Rect inside{10, 10, 900, 700};       // wholly inside the big one
    const Rect overlapping{150, 0, 1000, 800}; // 85 % of either
    const Rect lessOverlap{151, 0, 1000, 800}; // just under 85 %
    struct Case {
        const char* what;
        std::vector<SystemWindow> windows;
        std::vector<std::uint32_t> kept;
    };
    // Shown windows sort before off-screen ones, then larger before smaller, and the first of a
    // group stays. So a smaller window on screen beats its larger off-screen copy, and being
    // normal does not save a window from a larger helper around it. The answer is in sorted order,
    // which is why two normal windows that stay apart can come back as 2, 1.
    const Case cases[] = {
        {"a smaller window inside a larger one",
         {systemWindow(1, 10, inside), systemWindow(2, 10, big)},
         {2}},
        {"an off-screen copy of an on-screen window",
         {systemWindow(1, 10, big, false), systemWindow(2, 10, inside, true)},
         {2}},
        {"the same frames in two processes", {systemWindow(1, 10, big), systemWindow(2, 11, big)}, {1, 2}},
        {"85 % overlap", {systemWindow(1, 10, big), systemWindow(2, 10, overlapping)}, {1}},
        {"just under 85 %", {systemWindow(1, 10, big), systemWindow(2, 10, lessOverlap)}, {1, 2}},
        {"frames without area",
         {systemWindow(1, 10, {0, 0, 0, 0}), systemWindow(2, 10, {0, 0, 0, 0})},
         {1, 2}},
        // A window the server vouches for as normal still merges with one that is not a window of
        // its own on screen.
        {"a normal window and a helper at its frame",
         {normalWindow(1, 10, big), systemWindow(2, 10, overlapping)},
         {1}},
        {"a shown normal window and a minimised one it covers",
         {normalWindow(1, 10, big), normalWindow(2, 10, overlapping, false)},
         {1}},
        {"a normal window inside a larger helper",
         {normalWindow(1, 10, inside), systemWindow(2, 10, big)},
         {2}},
        // Two shown normal windows are two windows, however much one covers the other.
        {"two shown normal windows at 85 %",
         {normalWindow(1, 10, big), normalWindow(2, 10, overlapping)},
         {1, 2}},
        {"a shown normal window inside another",
         {normalWindow(1, 10, inside), normalWindow(2, 10, big)},
         {2, 1}},
        {"two shown normal windows at one frame",
         {normalWindow(1, 10, big), normalWindow(2, 10, big)},
         {1, 2}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ids(WindowEnumerator::deduplicatePreviewWindows(c.windows)), c.kept) << c.what;
    }
}

TEST(WindowEnumerator, AWindowBelongsByBundleIdentifierBundleLocationOrProgramInsideTheBundle) {
    // Process 10 alone has a program path. Process 11 is a second copy with the same identifier at
    // another location, and 12 has an identifier of its own.
    const std::vector<RunningApplication> apps{running(10, "com.example.mail", "/Applications/Mail.app",
                                                       "/Applications/Mail.app/Contents/MacOS/Mail"),
                                               running(11, "com.example.mail", "/Volumes/Old/Mail.app"),
                                               running(12, "com.example.other", "/Applications/Other.app")};
    const Url mail = Url::fileUrl("/Applications/Mail.app", true);
    // Not equal to the bundle location, which ends in a slash, so a match has to come from the
    // program lying inside this path.
    const Url mailWithoutSlash = *Url::parse("file:///Applications/Mail.app");
    struct Case {
        const char* what;
        SystemWindow window;
        Url url;
        std::optional<std::string> bundleID;
        bool belongs;
    };
    // Belongs by its identifier, although its process runs from another location than the one
    // asked for.
    SystemWindow ofSecondCopy = systemWindow(1, 11, {});
    ofSecondCopy.ownerBundleID = "com.example.mail";
    // Carries no identifier itself, so process 11 has to be looked up among the running
    // applications to get one.
    SystemWindow unnamedOwner = systemWindow(1, 11, {});
    unnamedOwner.ownerBundleID.reset();
    // The first three cases give an identifier to compare; the others leave it out, so the
    // location or the program has to decide. For process 11 neither does: its location differs
    // from the longer path, and it has no program to look for inside it.
    const Case cases[] = {
        {"a second installed copy shares the identifier", ofSecondCopy, mail, "com.example.mail", true},
        {"a process of an application with that identifier", unnamedOwner, mail, "com.example.mail", true},
        {"another application's identifier", systemWindow(1, 12, {}), mail, "com.example.mail", false},
        {"the bundle location", systemWindow(1, 10, {}), mail, std::nullopt, true},
        {"a location without the trailing slash, through the program", systemWindow(1, 10, {}),
         mailWithoutSlash, std::nullopt, true},
        {"no program to look into", systemWindow(1, 11, {}), *Url::parse("file:///Volumes/Old/Mail.app/x"),
         std::nullopt, false},
        {"a process nobody runs", systemWindow(1, 77, {}), mail, std::nullopt, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WindowEnumerator::belongsToApp(c.window, c.url, c.bundleID, apps), c.belongs) << c.what;
    }
}

TEST_F(WindowEnumeratorTest, PreviewItemsMergeSplitTabsAndOrderByScreenThenTitle) {
    const std::string chrome = "com.google.Chrome";
    mac.workspace().running = {running(10, chrome, "/Applications/Chrome.app")};
    // Gives the bundle at this location its identifier, for the requests below that name the
    // application by location.
    mac.workspace().bundles[Url::fileUrl("/Applications/Chrome.app", true)] = chrome;
    capture.windows = {
        scWindow(30, 10, chrome, "Browser window", {0, 0, 1200, 800}),
        scWindow(31, 10, chrome, "Zebra", {2000, 0, 600, 400}),
        scWindow(32, 10, chrome, "Duplicate", {10, 10, 1100, 700}), // inside window 30
        scWindow(33, 10, chrome, "Alpha", {0, 900, 600, 400}, false),
        scWindow(34, 10, chrome, "Bravo", {3000, 0, 600, 400}),
        scWindow(35, 10, chrome, "Owner 10", {0, 0, 600, 400}), // titled like its application
    };
    SimAccessibility& ax = mac.accessibility();
    ax.trusted = true;
    const AXUIElement app = ax.createApplication(10);
    const AXUIElement window = ax.makeElement(10);
    // The equal title is what ties this element to window 30; nothing set up here gives it a
    // window number.
    ax.setAttribute(window, "AXTitle", "Browser window");
    AXValueArray tabs;
    for (const char* title : {"Mango", "Apple", "Bravo"}) {
        const AXUIElement tab = ax.makeElement(10);
        ax.setAttribute(tab, "AXTitle", title);
        tabs.emplace_back(tab);
    }
    ax.setAttribute(window, "AXTabs", tabs);
    AXValueArray windows{window};
    // These elements have no tabs attribute, so windows 31, 33 and 34 stay whole.
    for (const char* title : {"Zebra", "Alpha", "Bravo"}) {
        const AXUIElement other = ax.makeElement(10);
        ax.setAttribute(other, "AXTitle", title);
        windows.emplace_back(other);
    }
    ax.setAttribute(app, "AXWindows", windows);

    const auto items = await<std::vector<PreviewItem>>(
        [&](auto done) { enumerator.previewItems(Url::fileUrl("/Applications/Chrome.app", true), done); });

    // Window 35 drops out for its title, 32 merges into 30, and 30 splits into Mango, Apple and
    // Bravo, tabs 0, 1 and 2. Shown entries sort by title: Apple, then the two Bravos by window
    // number, 30 before 34, then Mango and Zebra. Alpha comes last because its window is off
    // screen.
    EXPECT_EQ(ids(items),
              (std::vector<std::string>{"w-30-t-1", "w-30-t-2", "w-34", "w-30-t-0", "w-31", "w-33"}));
    EXPECT_EQ(items[0].tabTitle, "Apple");
    EXPECT_EQ(items[2].displayTitle(), "Bravo");
    // The count is of entries after merging and splitting, not of windows, so it has to agree with
    // the list above.
    EXPECT_EQ(await<std::size_t>([&](auto done) {
                  enumerator.previewWindowCount(Url::fileUrl("/Applications/Chrome.app", true), done);
              }),
              6u);

    // With one usable tab the window is one whole-window entry again.
    ax.setAttribute(window, "AXTabs", AXValueArray{tabs[0]});
    const auto single = await<std::vector<PreviewItem>>(
        [&](auto done) { enumerator.previewItems(std::string(chrome), done); });
    // Window 30 sorts under its own title again: "Browser window" falls between Bravo and Zebra.
    EXPECT_EQ(ids(single), (std::vector<std::string>{"w-34", "w-30", "w-31", "w-33"}));
}

TEST_F(WindowEnumeratorTest, ASecondBrowserWindowCascadedOverTheFirstKeepsItsEntryAndTheFirstItsTabs) {
    // A window manager puts a browser's new window over its last one, the same size and a little
    // lower: 75 px covers 92 % of either, 130 px 85.6 %.
    const std::string chromium = "chromium";
    mac.workspace().running = {running(10, chromium, "/usr/share/applications/chromium.desktop")};
    SimAccessibility& ax = mac.accessibility();
    ax.trusted = true;
    const AXUIElement first = ax.makeElement(10);
    ax.setAttribute(first, "AXTitle", "Inbox - Chromium");
    AXValueArray tabs;
    for (const char* title : {"Inbox", "Docs"}) {
        const AXUIElement tab = ax.makeElement(10);
        ax.setAttribute(tab, "AXTitle", title);
        tabs.emplace_back(tab);
    }
    ax.setAttribute(first, "AXTabs", tabs);
    // Has no tabs, so window 41 stays whole, and its own title keeps that window from being
    // matched to the first element's tabs.
    const AXUIElement second = ax.makeElement(10);
    ax.setAttribute(second, "AXTitle", "New Tab - Chromium");
    ax.setAttribute(ax.createApplication(10), "AXWindows", AXValueArray{first, second});
    // The normal flag is what keeps the two windows apart: both offsets leave more than the 85 %
    // overlap at which other windows of one process merge.
    const auto shownNormal = [&](std::uint32_t id, const std::string& title, Rect frame) {
        SCWindow window = scWindow(id, 10, chromium, title, frame);
        window.isNormalWindow = true;
        return window;
    };

    for (const double lower : {75.0, 130.0}) {
        SCOPED_TRACE(lower);
        for (const bool firstInFront : {true, false}) {
            const SCWindow older = shownNormal(40, "Inbox - Chromium", {100, 100, 1200, 900});
            const SCWindow newer = shownNormal(41, "New Tab - Chromium", {100, 100 + lower, 1200, 900});
            capture.windows = firstInFront ? std::vector{older, newer} : std::vector{newer, older};
            // The clock does not advance between passes, so the content of the previous one would
            // still be fresh and hide the new frames and order.
            enumerator.invalidate();
            const auto items = await<std::vector<PreviewItem>>(
                [&](auto done) { enumerator.previewItems(std::string(chromium), done); });
            // Docs, tab 1, sorts before Inbox, tab 0, and New Tab follows. The answer has to be
            // the same whichever window is listed first.
            EXPECT_EQ(ids(items), (std::vector<std::string>{"w-40-t-1", "w-40-t-0", "w-41"}))
                << (firstInFront ? "the first window in front" : "the new window in front");
        }
    }
}

TEST_F(WindowEnumeratorTest, EqualTitlesOrderByWindowNumberAndTabsOfOneWindowKeepTheirOrder) {
    const std::string safari = "com.apple.Safari";
    mac.workspace().running = {running(10, safari, "/Applications/Safari.app")};
    // Window 52 is listed first, so the order in the answer must come from the numbers and not
    // from the source. The frames lie 100 apart and cannot merge.
    capture.windows = {scWindow(52, 10, safari, "Same", {0, 0, 600, 400}),
                       scWindow(51, 10, safari, "Same", {700, 0, 600, 400})};
    SimAccessibility& ax = mac.accessibility();
    ax.trusted = true;
    const AXUIElement window = ax.makeElement(10);
    ax.setAttribute(window, "AXTitle", "Same");
    AXValueArray tabs;
    // With equal titles inside one window, the tab's position is left to decide the order.
    for (int i = 0; i < 2; ++i) {
        const AXUIElement tab = ax.makeElement(10);
        ax.setAttribute(tab, "AXTitle", "Same");
        tabs.emplace_back(tab);
    }
    ax.setAttribute(window, "AXTabs", tabs);
    ax.setAttribute(ax.createApplication(10), "AXWindows", AXValueArray{window});

    const auto items = await<std::vector<PreviewItem>>(
        [&](auto done) { enumerator.previewItems(std::string(safari), done); });

    // Both windows match the one element by title, so both split into its two tabs.
    EXPECT_EQ(ids(items), (std::vector<std::string>{"w-51-t-0", "w-51-t-1", "w-52-t-0", "w-52-t-1"}));
}

TEST_F(WindowEnumeratorTest, ByBundleIdentifierWithoutABundleLocationGivesWholeWindowsUnmerged) {
    // No running application or bundle is set up, so windows are chosen by their identifier alone.
    // Window 2 lies inside window 1 and would merge into it on the usual path, and sorting by
    // title would put "Large inside" before "Small".
    capture.windows = {scWindow(1, 10, "com.example.tool", "Small", {0, 0, 400, 300}),
                       scWindow(2, 10, "com.example.tool", "Large inside", {0, 0, 390, 290}),
                       scWindow(3, 10, "com.example.tool", "Hidden big", {0, 0, 1400, 900}, false),
                       scWindow(4, 10, "com.example.other", "Other", {0, 0, 400, 300})};

    const auto items = await<std::vector<PreviewItem>>(
        [&](auto done) { enumerator.previewItems(std::string("com.example.tool"), done); });

    EXPECT_EQ(ids(items), (std::vector<std::string>{"w-1", "w-2", "w-3"}));
}

TEST_F(WindowEnumeratorTest, ByProcessListsInSourceOrderOrEligibleByScreenAndSize) {
    capture.windows = {scWindow(1, 10, "com.a", "Small", {0, 0, 300, 200}),
                       scWindow(2, 10, "com.a", "", {0, 0, 900, 700}),
                       scWindow(3, 10, "com.a", "Off", {0, 0, 1400, 900}, false),
                       scWindow(4, 10, "com.a", "Large", {0, 0, 800, 600}),
                       scWindow(5, 11, "com.b", "Other", {0, 0, 800, 600})};

    // This listing does not apply the title rule, so the untitled window 2 is returned, and the
    // count below includes it.
    EXPECT_EQ(ids(await<std::vector<SystemWindow>>([&](auto done) { enumerator.windows(10, done); })),
              (std::vector<std::uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(await<std::size_t>([&](auto done) { enumerator.windowCount(10, done); }), 4u);
    // Window 2 is gone for want of a title. Shown windows come first by area, 4 with 480000 before
    // 1 with 60000, then 3, although it is the largest. Window 1 lies inside 4 and still stays,
    // because this call does not merge near duplicates.
    EXPECT_EQ(ids(await<std::vector<SystemWindow>>([&](auto done) { enumerator.previewWindows(10, done); })),
              (std::vector<std::uint32_t>{4, 1, 3}));
}
