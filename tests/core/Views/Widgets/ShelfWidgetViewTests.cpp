/*
 * Checks the shelf widget: how it stacks and labels its files, keeps their icons, takes in drops
 * and edits its list through the popover. A change builds a new item with the same id and hands it
 * to the view's update handler. Detached shelves record these items in updates; shelves from the
 * registry save them in a dock and read the current record back through a lookup. Drops finish in
 * two steps: the test completes each provider's load, then runs the loop, and only then is the
 * result looked at.
 */
#include "Services/AppIconOverrideStore.hpp"
#include "Services/DockRegistry.hpp"
#include "SimItemProvider.hpp"
#include "SimulatedMac.hpp"
#include "Views/Widgets/DockWidgetView.hpp"
#include "Views/Widgets/ShelfWidgetView.hpp"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>

using namespace korvane;

namespace {

using Providers = std::vector<std::shared_ptr<ItemProvider>>;

Url file(const std::string& path) {
    return Url::fileUrl(path);
}

DockItem staged(const std::string& path) {
    return DockItem(DockItem::Kind::file(file(path)), std::nullopt, std::nullopt);
}

DockItem shelfHolding(std::vector<DockItem> children) {
    return DockItem(DockItem::Kind::widget(DockWidget::shelf()), std::nullopt, std::nullopt, 0,
                    std::move(children));
}

// An item without a file URL becomes an empty string rather than being skipped, so a stray item
// shows up as a mismatch in the comparison.
std::vector<std::string> paths(const std::vector<DockItem>& items) {
    std::vector<std::string> list;
    for (const auto& item : items) {
        list.push_back(item.fileURL() ? item.fileURL()->path() : "");
    }
    return list;
}

// Both ends are included: numbered(3, 5) gives /f3, /f4, /f5. The shelf treats the last entry as
// the newest.
std::vector<std::string> numbered(int from, int to) {
    std::vector<std::string> list;
    for (int i = from; i <= to; ++i) {
        list.push_back("/f" + std::to_string(i));
    }
    return list;
}

std::vector<DockItem> stagedFiles(const std::vector<std::string>& list) {
    std::vector<DockItem> items;
    for (const auto& path : list) {
        items.push_back(staged(path));
    }
    return items;
}

class ShelfWidgetViewTest : public ::testing::Test {
protected:
    SimulatedMac mac;
    ScreenMonitor screens{mac.screens(), mac.notificationCenter()};
    // Built from screens, so it has to be declared after it.
    DockRegistry registry{screens, DockRegistry::appSupportURL(), mac.scheduler(),
                          mac.userDefaults().standard()};
    std::vector<DockItem> updates;

    // A shelf that records its updates without a registry.
    ShelfWidgetView detached(std::vector<DockItem> children) {
        // No lookup is passed, so changes build on the children given here. The handler captures
        // the fixture, which must outlive the view.
        return ShelfWidgetView(shelfHolding(std::move(children)), DockStyle::defaultStyle(), DockEdge::bottom,
                               [this](const DockItem& item) { updates.push_back(item); });
    }

    // A dock in the registry holding one shelf; views of it are made as the dock view makes them.
    Uuid dockID;
    Uuid shelfID;
    // Must run before recordedShelf(), replacePinnedItem() or fromRegistry(), which find the shelf
    // by the two ids kept here. The dock holds a copy of the shelf, but the copy has the same id.
    void addDockWithShelf(std::vector<DockItem> children) {
        DockItem shelf = shelfHolding(std::move(children));
        shelfID = shelf.id();
        DockConfiguration dock({.name = "Shelf dock", .items = {shelf}});
        dockID = dock.id();
        registry.addDock(dock);
    }
    // The lookup's result is dereferenced unchecked, so the dock and its shelf must still be in
    // the registry.
    DockItem recordedShelf() const { return *DockWidgetView::registryLookup(registry, dockID, shelfID)(); }
    // The dock view's handler: put the item in place of the one with its id and save the dock.
    void replacePinnedItem(const DockItem& item) {
        // Each dock is copied, edited and saved through updateDock(), never changed in place. The
        // return straight after saving matters, because updateDock() changes the list this loop
        // walks. If the dock or the item is gone, nothing is written.
        for (auto dock : *registry.docks) {
            if (dock.id() != dockID) {
                continue;
            }
            for (auto& existing : dock.items) {
                if (existing.id() == item.id()) {
                    existing = item;
                    registry.updateDock(dock);
                    return;
                }
            }
        }
    }
    // The view starts from the record as it is now and gets the lookup as well, so a later change
    // can start from the record of that moment.
    ShelfWidgetView fromRegistry() {
        return ShelfWidgetView(
            recordedShelf(), DockStyle::defaultStyle(), DockEdge::bottom,
            [this](const DockItem& item) { replacePinnedItem(item); },
            DockWidgetView::registryLookup(registry, dockID, shelfID));
    }
};

TEST_F(ShelfWidgetViewTest, TheTileStacksTheThreeNewestFilesAndCountsTheRest) {
    auto children = stagedFiles(numbered(1, 5));
    // A web link among the files: files() leaves it out, so the counts below stay at five.
    children.insert(children.begin() + 1, DockItem(DockItem::Kind::url(*Url::parse("https://example.com")),
                                                   std::nullopt, std::nullopt));
    const auto shelf = detached(children);
    EXPECT_EQ(paths(shelf.files()), numbered(1, 5));
    EXPECT_EQ(paths(shelf.stackedFiles()), numbered(3, 5));
    // Five files less the three that are stacked.
    EXPECT_EQ(shelf.overflowCount(), 2u);
    EXPECT_EQ(shelf.overflowText(), "+2");
    // The oldest of the three lies on top.
    EXPECT_GT(shelf.stackingOrder(0), shelf.stackingOrder(1));
    EXPECT_GT(shelf.stackingOrder(1), shelf.stackingOrder(2));
    EXPECT_EQ(shelf.accessibilityLabel(), "Shelf, 5 files");
    EXPECT_EQ(shelf.popoverCountText(), "5 of 12");
    EXPECT_DOUBLE_EQ(shelf.stackedIconSize(), 26.4);
    // Negative spacing makes the icons overlap by 0.36 of their width, about 9.5 points.
    EXPECT_DOUBLE_EQ(shelf.stackSpacing(), -26.4 * 0.36);
    EXPECT_EQ(shelf.overflowFontSize(), 11);

    const auto one = detached(stagedFiles({"/a"}));
    EXPECT_EQ(one.overflowCount(), 0u);
    EXPECT_EQ(one.accessibilityLabel(), "Shelf, 1 files");
    const auto empty = detached({});
    EXPECT_TRUE(empty.files().empty());
    EXPECT_EQ(empty.accessibilityLabel(), "Shelf, empty");
    EXPECT_EQ(empty.popoverCountText(), "0 of 12");
}

TEST_F(ShelfWidgetViewTest, TheStackIsCentredAndEachIconNamesItsFileWhereItLies) {
    const auto shelf = detached(stagedFiles(numbered(1, 5)));
    // Default style: icons of 26.4 overlapping by a third, the "+2" label 12 wide after them.
    const Rect tile(0, 0, 120, 50);
    const auto layout = shelf.stackLayout(tile, 12);
    ASSERT_EQ(layout.icons.size(), 3u);
    // Each icon starts 26.4 − 9.504 = 16.896 points after the one before it.
    const double step = 26.4 - 26.4 * 0.36;
    // Three icons take 26.4 + 2 × 16.896 = 60.192 points; the content spacing and the 12-point
    // label follow. The whole row, label included, is centred on x = 60, the middle of the tile.
    const double total = 26.4 + 2 * step + shelf.contentSpacing() + 12;
    EXPECT_NEAR(layout.icons[0].minX(), 60 - total / 2, 1e-9);
    EXPECT_NEAR(layout.icons[1].minX(), layout.icons[0].minX() + step, 1e-9);
    EXPECT_DOUBLE_EQ(layout.icons[0].midY(), 25);
    EXPECT_NEAR(layout.overflow.maxX(), 60 + total / 2, 1e-9);

    // Where two icons overlap, the one on top (the oldest of the three) names itself.
    const Point overlap{layout.icons[1].minX() + 1, 25};
    // The second icon starts 16.896 points into the first, which is 26.4 wide, so a point one
    // further right lies in both. Index 0 must win, in keeping with the stacking order.
    EXPECT_EQ(layout.indexAt(overlap), 0u);
    EXPECT_EQ(shelf.tooltipAt(layout, tile, overlap), (DockWidgetTooltip::Tip{"f3", layout.icons[0]}));
    EXPECT_EQ(shelf.tooltipAt(layout, tile, layout.icons[2].center())->text, "f5");
    // The icons are centred on y = 25 and reach 13.2 up, to 11.8, so a point at y = 1 is on none
    // of them and gets no tooltip.
    EXPECT_EQ(shelf.tooltipAt(layout, tile, {1, 1}), std::nullopt);

    // The empty shelf says what it is for, over the whole tile.
    const auto empty = detached({});
    EXPECT_EQ(empty.tooltipAt(empty.stackLayout(tile, 0), tile, {1, 1}),
              (DockWidgetTooltip::Tip{ShelfWidgetView::emptyTrayTooltip, tile}));
}

TEST_F(ShelfWidgetViewTest, TheStackedIconsAreResolvedAsTheTileAppearsAndKeptAcrossRepaints) {
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "korvane-shelf-icons";
    // A folder left by an earlier run does no harm: create_directories accepts it, and opening the
    // streams below truncates the old files.
    std::filesystem::create_directories(folder);
    const std::string first = (folder / "first.txt").string();
    const std::string second = (folder / "second.txt").string();
    std::ofstream(first) << "one";
    std::ofstream(second) << "two";
    const auto lookups = [this] { return mac.workspace().iconLookups; };
    // Moves the modification time five seconds ahead, far enough that any check of the file's date
    // would notice the change.
    const auto touch = [](const std::string& path) {
        std::filesystem::last_write_time(path,
                                         std::filesystem::last_write_time(path) + std::chrono::seconds(5));
    };

    auto shelf = std::make_unique<ShelfWidgetView>(detached(stagedFiles({first})));
    EXPECT_TRUE(shelf->stackedIcon(0).isEmpty()) << "nothing is resolved before the tile appears";
    shelf->appear();
    EXPECT_EQ(lookups(), 1U);
    EXPECT_EQ(SimImages::originOf(shelf->stackedIcon(0)), "file-icon:" + first);

    // The file changes on disk: repaints draw what is kept and never look at the file.
    touch(first);
    for (int repaint = 0; repaint < 3; ++repaint) {
        EXPECT_EQ(SimImages::originOf(shelf->stackedIcon(0)), "file-icon:" + first) << repaint;
    }
    EXPECT_EQ(lookups(), 1U);

    // A new record holding the same file keeps the icon; one holding another file resolves it.
    auto same = std::make_unique<ShelfWidgetView>(detached(stagedFiles({first})));
    same->carryOn(*shelf);
    // carryOn() took the icon over from the earlier view: the count has not moved, although the
    // file's date has changed since the icon was resolved.
    EXPECT_EQ(lookups(), 1U);
    EXPECT_EQ(SimImages::originOf(same->stackedIcon(0)), "file-icon:" + first);
    auto other = std::make_unique<ShelfWidgetView>(detached(stagedFiles({first, second})));
    other->carryOn(*same);
    // The count goes from 1 to 3, not to 2: with a different set of files, carrying on costs a
    // lookup for each of the two files.
    EXPECT_EQ(lookups(), 3U);
    EXPECT_EQ(SimImages::originOf(other->stackedIcon(1)), "file-icon:" + second);

    // An icon override changes: every kept icon is resolved again.
    ASSERT_TRUE(AppIconOverrideStore::shared().setIconData(
        *mac.images().pngData(SimImages::solid(5, 5, 0x00FF00FF)), "com.example.mail"));
    // Two more lookups, one for each file. The override belongs to an application that neither
    // text file has to do with, so any change to the overrides is enough.
    EXPECT_EQ(lookups(), 5U);
    EXPECT_TRUE(other->stackedIcon(2).isEmpty()) << "no third file";
    std::filesystem::remove_all(folder);
}

TEST_F(ShelfWidgetViewTest, ThePopoverOpensAwayFromTheScreenEdge) {
    using Arrow = ShelfWidgetView::ArrowEdge;
    const std::pair<DockEdge, Arrow> cases[] = {{DockEdge::top, Arrow::bottom},
                                                {DockEdge::left, Arrow::trailing},
                                                {DockEdge::bottom, Arrow::top},
                                                {DockEdge::right, Arrow::leading}};
    for (const auto& [edge, arrow] : cases) {
        auto shelf = detached({});
        // The edge is set after the view is made, so the arrow has to be worked out when asked for
        // and not in the constructor.
        shelf.edge = edge;
        EXPECT_EQ(shelf.popoverArrowEdge(), arrow);
    }
}

TEST_F(ShelfWidgetViewTest, AppendingKeepsNewFilesLastDropsDuplicatesAndTheOldestBeyondTwelve) {
    struct Case {
        const char* what;
        std::vector<std::string> before;
        std::vector<Url> dropped;
        // Full expected list of paths, oldest first. No value means that the handler must not be
        // called, which is not the same as an update with an empty list.
        std::optional<std::vector<std::string>> after; // nullopt: no update at all
    };
    std::vector<Url> fifteen;
    for (const auto& path : numbered(1, 15)) {
        fifteen.push_back(file(path));
    }
    // Twelve files and a new one make thirteen, so /f1 falls off the front and /f2 to /f12 stay
    // ahead of /new. In the next case fifteen files lose the first three and start at /f4.
    auto twelveThenNew = numbered(2, 12);
    twelveThenNew.push_back("/new");
    const Case cases[] = {
        {"a full shelf loses its oldest", numbered(1, 12), {file("/new")}, twelveThenNew},
        {"fifteen on an empty shelf keep the last twelve", {}, fifteen, numbered(4, 15)},
        {"the same file twice in one drop", {}, {file("/a"), file("/a")}, std::vector<std::string>{"/a"}},
        {"a path with . and .. segments names a staged file", {"/x/a"}, {file("/x/./y/../a")}, std::nullopt},
        {"only staged files", {"/a", "/b"}, {file("/b"), file("/a")}, std::nullopt},
        {"nothing", {"/a"}, {}, std::nullopt},
        {"a file that no longer exists is staged all the same",
         {},
         {file("/gone/away.txt")},
         std::vector<std::string>{"/gone/away.txt"}},
    };
    for (const auto& c : cases) {
        // All cases share the fixture's list, so what the previous one recorded has to go first.
        updates.clear();
        auto shelf = detached(stagedFiles(c.before));
        shelf.append(c.dropped);
        if (!c.after) {
            EXPECT_TRUE(updates.empty()) << c.what;
            continue;
        }
        // One append makes one update, however many files it brings.
        ASSERT_EQ(updates.size(), 1u) << c.what;
        EXPECT_EQ(paths(updates[0].children), *c.after) << c.what;
        // The id must survive the change, since the dock's handler uses it to find the item to
        // replace.
        EXPECT_EQ(updates[0].id(), shelf.item.id()) << c.what;
    }
    EXPECT_TRUE(mac.log().contains("Shelf holds 12 file(s).", "dock"));
}

TEST_F(ShelfWidgetViewTest, ADropStagesWhatLoadsInTheOrderTheLoadsComplete) {
    auto shelf = detached({});
    const auto first = SimItemProvider::file(file("/first"));
    const auto asData = SimItemProvider::file(Bytes{'f', 'i', 'l', 'e', ':', '/', '/', '/', 'd'});
    const auto asText = SimItemProvider::file(std::string("file:///t"));
    const auto broken = SimItemProvider::failing("The file is gone");
    const auto notAFile = SimItemProvider::file(std::string("https://example.com/page"));
    // A NUL would cut the path short where the file system reads it: no file is named.
    const auto cutShort = SimItemProvider::file(std::string("file:///t%00.txt"));
    ASSERT_TRUE(shelf.receive({first, asData, asText, broken, notAFile, cutShort}, mac.loop()));
    // Five of the six loads complete, in another order than they were handed over; first stays
    // open and holds back the whole drop.
    for (const auto& provider : {asText, broken, notAFile, cutShort, asData}) {
        provider->complete();
    }
    // Running the loop before the check gives anything already queued its chance to run, so an
    // early update could not go unseen.
    mac.loop().runPending();
    EXPECT_TRUE(updates.empty()) << "staged before every load had completed";
    first->complete();
    mac.loop().runPending();
    ASSERT_EQ(updates.size(), 1u);
    // The order is that of completion, not of the list passed to receive(): /t finished first and
    // /first last. The three loads that yielded no file are left out without spoiling the rest.
    EXPECT_EQ(paths(updates[0].children), (std::vector<std::string>{"/t", "/d", "/first"}));
    EXPECT_TRUE(mac.log().contains("Shelf drop failed: The file is gone.", "dock"));
    EXPECT_TRUE(mac.log().contains("Shelf drop item could not be converted to a URL.", "dock"));
}

TEST_F(ShelfWidgetViewTest, ADropWithoutFilesIsRefused) {
    auto shelf = detached({});
    // Neither a text provider nor a null pointer offers a file, so the drop is turned down at once
    // and a null entry is tolerated.
    EXPECT_FALSE(shelf.receive({SimItemProvider::text("hello"), nullptr}, mac.loop()));
    EXPECT_FALSE(shelf.receive({}, mac.loop()));
    // Every load failing: accepted, and nothing changes.
    const auto broken = SimItemProvider::failing("denied");
    // The answer is due before any load has finished, so a provider that offers a file is accepted
    // even if its load fails later.
    EXPECT_TRUE(shelf.receive({broken}, mac.loop()));
    broken->complete();
    mac.loop().runPending();
    EXPECT_TRUE(updates.empty());
}

TEST_F(ShelfWidgetViewTest, ThousandsOfDroppedFilesKeepTheLastTwelveInOneUpdate) {
    auto shelf = detached(stagedFiles({"/old"}));
    Providers providers;
    // Keeps the simulated type beside the plain providers, because complete() is called through
    // it.
    std::vector<std::shared_ptr<SimItemProvider>> loads;
    for (int i = 1; i <= 5000; ++i) {
        loads.push_back(SimItemProvider::file(file("/f" + std::to_string(i))));
        providers.push_back(loads.back());
    }
    ASSERT_TRUE(shelf.receive(providers, mac.loop()));
    for (const auto& load : loads) {
        load->complete();
    }
    mac.loop().runPending();
    ASSERT_EQ(updates.size(), 1u);
    // With /old there are 5001 files, of which the last twelve stay: 5000 − 12 + 1 = 4989 is the
    // first of them.
    EXPECT_EQ(paths(updates[0].children), numbered(4989, 5000));
}

TEST_F(ShelfWidgetViewTest, ADropLandsOnTheRecordAsItIsWhenItsLoadsComplete) {
    addDockWithShelf(stagedFiles({"/a", "/b"}));
    // This view keeps the item as it was now, with /a and /b. The drop must not build on that copy
    // but ask the lookup again once its load is done.
    auto dropTarget = fromRegistry();
    const auto slow = SimItemProvider::file(file("/dropped"));
    ASSERT_TRUE(dropTarget.receive({slow}, mac.loop()));

    // While the drop loads, the user removes a file from the popover and another drop lands; the
    // registry's change rebuilds the dock, so these come from fresh views.
    auto popover = fromRegistry();
    popover.remove(popover.item.children[0]);
    fromRegistry().append({file("/other")});
    ASSERT_EQ(paths(recordedShelf().children), (std::vector<std::string>{"/b", "/other"}));

    // Only now does the drop read the record, which has become /b and /other, and add its file at
    // the end.
    slow->complete();
    mac.loop().runPending();
    // A drop built on the shelf as it was drawn when the drag began would bring back "/a" and
    // lose "/other".
    EXPECT_EQ(paths(recordedShelf().children), (std::vector<std::string>{"/b", "/other", "/dropped"}));
}

TEST_F(ShelfWidgetViewTest, ADropOnAShelfRemovedMeanwhileChangesNothing) {
    addDockWithShelf({});
    auto dropTarget = fromRegistry();
    const auto slow = SimItemProvider::file(file("/dropped"));
    ASSERT_TRUE(dropTarget.receive({slow}, mac.loop()));
    // A copy of the dock, so emptying it changes nothing in the registry until updateDock() saves
    // it.
    auto dock = registry.docks->front();
    dock.items.clear();
    registry.updateDock(dock);
    // The lookup finds no shelf by now, so the late load has nowhere to put its file and must not
    // bring the shelf back.
    slow->complete();
    mac.loop().runPending();
    EXPECT_TRUE(registry.docks->front().items.empty());

    registry.removeDock(dockID);
    // A missing dock gives an empty result, just as a missing shelf does, so callers have one case
    // to handle.
    EXPECT_FALSE(DockWidgetView::registryLookup(registry, dockID, shelfID)().has_value());
}

TEST_F(ShelfWidgetViewTest, RemovingKeepsThePopoverOpenAndClearingClosesIt) {
    addDockWithShelf(stagedFiles({"/a", "/b"}));
    auto shelf = fromRegistry();
    shelf.click();
    EXPECT_TRUE(shelf.showsContents);
    // The same view goes on being used after its record has changed, as an open popover does;
    // clearAll() below must therefore work on the shortened list.
    shelf.remove(shelf.item.children[1]);
    EXPECT_TRUE(shelf.showsContents);
    EXPECT_EQ(paths(recordedShelf().children), (std::vector<std::string>{"/a"}));
    shelf.clearAll();
    EXPECT_FALSE(shelf.showsContents);
    EXPECT_TRUE(recordedShelf().children.empty());

    // Clearing an empty shelf writes nothing.
    const Date saved = registry.docks->front().modifiedAt;
    // Time moves on first, so that a needless save would show as a later modifiedAt.
    mac.loop().advance(5);
    fromRegistry().clearAll();
    EXPECT_EQ(registry.docks->front().modifiedAt, saved);
}

TEST_F(ShelfWidgetViewTest, PopoverRowsOpenRevealOrRemoveTheirFile) {
    addDockWithShelf(stagedFiles({"/a", "/b"}));
    auto shelf = fromRegistry();
    EXPECT_TRUE(shelf.popoverListsFiles());
    EXPECT_FALSE(detached({}).popoverListsFiles()) << "an empty shelf shows the hint";
    std::vector<std::string> tooltips;
    // The order of the actions counts as well, as the comparison below is of the whole list.
    for (const auto& button : ShelfWidgetView::fileActions) {
        tooltips.push_back(button.tooltip);
    }
    EXPECT_EQ(tooltips, (std::vector<std::string>{"Open", "Reveal in Finder", "Remove from Shelf"}));

    shelf.click();
    // Opening and revealing use different files, so an action that went to the wrong one would
    // show in the lists below.
    shelf.perform(ShelfWidgetView::FileAction::open, shelf.item.children[0]);
    shelf.perform(ShelfWidgetView::FileAction::reveal, shelf.item.children[1]);
    EXPECT_EQ(mac.workspace().openedUrls(), (std::vector<Url>{file("/a")}));
    EXPECT_EQ(mac.workspace().revealedSelections(), (std::vector<std::vector<Url>>{{file("/b")}}));
    EXPECT_EQ(recordedShelf().children.size(), 2u) << "opening and revealing leave the shelf as it is";

    shelf.perform(ShelfWidgetView::FileAction::remove, shelf.item.children[0]);
    EXPECT_EQ(paths(recordedShelf().children), (std::vector<std::string>{"/b"}));
    EXPECT_TRUE(shelf.showsContents);
}

} // namespace
