/*
 * Drops simulated items on a dock's bar or on one of its rows and checks what the dock then
 * stores, opens, copies or logs. A test builds a dock, passes providers to handleDrop, completes
 * their loads in an order it chooses, and lets the loop apply the results. Because nothing is
 * added before a load completes, the return value of handleDrop and the stored result are checked
 * separately. Results are read back from the store by dock id, since the test's own dock value is
 * a copy from before the drop.
 */
#include "DockPanelFixture.hpp"
#include "Services/Analytics.hpp"
#include "SimItemProvider.hpp"
#include "Views/DockBarDrops.hpp"
#include "Views/DockPanelPresentation.hpp"
#include "Views/DorezOrozView.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::testing;

namespace {

namespace fs = std::filesystem;
using Providers = DockBarDrops::Providers;

// The files are real ones on disk, so tests can follow links, check for copies and tell folders
// from files, while the workspace, the log and the loop are simulated.
class DockBarDropsTest : public DockPanelFixture {
protected:
    // The tests read the count of added items from Analytics, so its key is set before any drop.
    // The loop then runs once, so work already queued is finished before a test body starts.
    DockBarDropsTest() {
        mac.userDefaults().standard().set(Analytics::enabledKey, true);
        mac.loop().runPending();
    }

    // A real file or folder under the simulated home.
    Url make(const std::string& relative, bool folder = false) {
        const fs::path path = mac.folders().homeDirectory() / relative;
        // An ofstream does not create missing directories, so a file needs its parents first. For
        // a folder the whole path is created, which also makes a repeated call for the same path
        // harmless.
        fs::create_directories(folder ? path : path.parent_path());
        if (!folder) {
            // The unnamed stream closes at the end of this statement, so the content is on disk
            // before the URL is returned.
            std::ofstream(path) << relative;
        }
        return Url::fileUrl(path, folder);
    }

    // Callers use the result as a temporary, so it is destroyed as soon as handleDrop returns,
    // while the loads are still pending. The later completions therefore have to work without this
    // object.
    DockBarDrops drops(const DockConfiguration& dock) {
        return DockBarDrops(registry, dock.id(), dock.name, mac.scheduler());
    }
    std::shared_ptr<DorezOrozView> view(const DockConfiguration& dock) { return barView(dock); }

    // Completes the loads in the order given, then lets the loop apply them.
    void complete(std::initializer_list<std::shared_ptr<SimItemProvider>> providers) {
        for (const auto& provider : providers) {
            provider->complete();
        }
        mac.loop().runPending();
    }

    std::vector<DockItem::Kind> kinds(const Uuid& dock) {
        std::vector<DockItem::Kind> list;
        for (const auto& item : stored(dock).items) {
            list.push_back(item.kind);
        }
        return list;
    }
    // The counter has no entry until the first event is recorded, so a missing one reads as zero.
    std::int64_t itemsAddedCount() {
        const auto& counters = Analytics::shared().counters();
        const auto it = counters.find(Analytics::Event::itemAdded);
        return it == counters.end() ? 0 : it->second;
    }
    bool logged(const std::string& message) { return mac.logSink().contains(message, "dock"); }
};

TEST_F(DockBarDropsTest, EachItemDroppedOnTheBarIsAddedAndCountedInTheOrderItsLoadCompletes) {
    const auto dock = addDock({.items = {appItem("Mail")}});
    const Url mail = make("Apps/Mail.app", true);
    const Url maps = make("Apps/Maps.app", true);
    const Url notes = make("notes.txt");
    const auto first = SimItemProvider::file(mail);
    const auto second = SimItemProvider::file(maps);
    const auto third = SimItemProvider::file(notes);
    ASSERT_TRUE(drops(dock).handleDrop(Providers{first, second, third}));
    EXPECT_EQ(stored(dock.id()).items.size(), 1u) << "nothing lands before its load completes";

    // The drop listed Mail, Maps, notes, but the loads finish as notes, Mail, Maps. The stored
    // list follows the second order, after the Mail item the dock started with.
    complete({third, first, second});
    EXPECT_EQ(kinds(dock.id()),
              (std::vector<DockItem::Kind>{DockItem::Kind::app(appURL("Mail")), DockItem::Kind::file(notes),
                                           DockItem::Kind::app(mail), DockItem::Kind::app(maps)}))
        << "an application the dock holds already is pinned again";
    // Only the three dropped items count; the one the dock was created with does not.
    EXPECT_EQ(itemsAddedCount(), 3);
    EXPECT_TRUE(mac.logSink().contains("Added item from drop/picker: notes.txt.", "dock"));
}

// Runs a table of dragged things, each against a new dock holding one item. Two items afterwards
// mean the thing was added, one means it was refused.
TEST_F(DockBarDropsTest, WhatEachDraggedThingBecomesOnTheBar) {
    const Url app = make("Apps/Editor.app", true);
    const Url capitals = make("Apps/Shout.APP", true);
    const Url entry = make("share/applications/org.example.Viewer.desktop");
    const Url folder = make("Projects", true);
    // The link's own path also ends in .app, so the extension alone would give an application at
    // the link's path. The expected item holds the target's path, which shows that the link is
    // resolved.
    fs::create_symlink(app.filePath(), mac.folders().homeDirectory() / "Editor link.app");
    const Url link = Url::fileUrl(mac.folders().homeDirectory() / "Editor link.app");
    // Appending to the folder's URL works because that URL ends in a slash: Projects/ plus
    // ../Projects/ leads back to the same folder, and the stored item must have the short form.
    const Url dotted = *Url::parse(folder.absoluteString() + "../Projects/");
    const Url web = *Url::parse("https://example.com/docs");
    // This name has no extension, so only the content types can mark it as an application. The
    // application type is listed beside text/plain and decides the result; the text file below has
    // text/plain alone and stays a file.
    const Url untyped = make("share/applications/Viewer");
    mac.workspace().fileContentTypes[untyped] = {Workspace::applicationContentType, "text/plain"};
    const Url text = make("Viewer.txt");
    mac.workspace().fileContentTypes[text] = {"text/plain"};
    struct Case {
        const char* what;
        std::shared_ptr<SimItemProvider> provider;
        // Empty when the thing must be refused after loading.
        std::optional<DockItem::Kind> added;
    };
    // Links with a scheme other than file are stored as given, while a file URL becomes a file or
    // application item even when offered as a plain URL. Missing files are still added, with their
    // path shortened: /nowhere/x/../Gone.app becomes /nowhere/Gone.app. The last two are refused,
    // one for having no absolute path and one because %00 decodes to a NUL byte, which a file path
    // cannot hold.
    const Case cases[] = {
        {"an application", SimItemProvider::file(app), DockItem::Kind::app(app)},
        {"an application in capitals", SimItemProvider::file(capitals), DockItem::Kind::app(capitals)},
        {"a desktop entry", SimItemProvider::file(entry), DockItem::Kind::app(entry)},
        {"a folder", SimItemProvider::file(folder), DockItem::Kind::file(folder)},
        {"a link to an application", SimItemProvider::file(link), DockItem::Kind::app(app)},
        {"a path through ..", SimItemProvider::file(dotted), DockItem::Kind::file(folder)},
        {"only the application type", SimItemProvider::offering(ItemProvider::applicationType, app),
         DockItem::Kind::app(app)},
        {"a web link", SimItemProvider::offering(ItemProvider::urlType, web), DockItem::Kind::url(web)},
        {"a file offered as a URL", SimItemProvider::offering(ItemProvider::urlType, folder),
         DockItem::Kind::file(folder)},
        {"an application's own link",
         SimItemProvider::offering(ItemProvider::urlType, *Url::parse("todo://task/7")),
         DockItem::Kind::url(*Url::parse("todo://task/7"))},
        {"an opaque link", SimItemProvider::offering(ItemProvider::urlType, *Url::parse("chat:room/42")),
         DockItem::Kind::url(*Url::parse("chat:room/42"))},
        {"a javascript: link",
         SimItemProvider::offering(ItemProvider::urlType, *Url::parse("javascript:go(1)")),
         DockItem::Kind::url(*Url::parse("javascript:go(1)"))},
        {"a data: link", SimItemProvider::offering(ItemProvider::urlType, *Url::parse("data:text/html,hi")),
         DockItem::Kind::url(*Url::parse("data:text/html,hi"))},
        {"an application known by its content type only", SimItemProvider::file(untyped),
         DockItem::Kind::app(untyped)},
        {"a file of another type", SimItemProvider::file(text), DockItem::Kind::file(text)},
        {"a file that vanished", SimItemProvider::file(Url::fileUrl("/nowhere/gone.txt")),
         DockItem::Kind::file(Url::fileUrl("/nowhere/gone.txt"))},
        {"an application that vanished, through ..",
         SimItemProvider::file(*Url::parse("file:///nowhere/x/../Gone.app")),
         DockItem::Kind::app(Url::fileUrl("/nowhere/Gone.app"))},
        {"a file URL without a full path", SimItemProvider::file(*Url::parse("file:notes.txt")),
         std::nullopt},
        {"a path holding NUL", SimItemProvider::file(*Url::parse("file:///tmp/a%00/../../etc")),
         std::nullopt},
    };
    for (const auto& c : cases) {
        const auto dock = addDock({.items = {appItem("Mail")}});
        // True even for the things refused later: the drop is accepted on the types offered, and
        // the URL is judged only once it has loaded.
        EXPECT_TRUE(drops(dock).handleDrop(Providers{c.provider})) << c.what;
        complete({c.provider});
        const auto items = stored(dock.id()).items;
        if (c.added) {
            ASSERT_EQ(items.size(), 2u) << c.what;
            EXPECT_EQ(items.back().kind, *c.added) << c.what;
        } else {
            EXPECT_EQ(items.size(), 1u) << c.what << " is refused";
        }
    }
    EXPECT_TRUE(logged("Drop item could not be converted to URL."));
}

TEST_F(DockBarDropsTest, ADropOfHundredsOfFilesAddsEachOneButARunawayDropIsRefusedWhole) {
    const auto dock = addDock();
    int writes = 0;
    // Counts the changes reported for the stored docks. The 201 expected below means each file is
    // stored as its own change, not the whole drop as one.
    const auto counting = registry.docks.sinkChanges([&](const auto&) { ++writes; });
    Providers files;
    for (int i = 0; i < 201; ++i) {
        files.push_back(SimItemProvider::file(make("many/" + std::to_string(i) + ".txt")));
    }
    ASSERT_TRUE(drops(dock).handleDrop(files));
    for (const auto& provider : files) {
        // The list holds base-class pointers, and completing a load by hand belongs to the
        // simulated provider. The cast holds because the loop above put only such providers in.
        static_cast<SimItemProvider&>(*provider).complete();
    }
    mac.loop().runPending();
    const auto items = stored(dock.id()).items;
    // The dock made without arguments starts with three items.
    ASSERT_EQ(items.size(), 3u + 201u);
    EXPECT_EQ(items.back().kind, DockItem::Kind::file(make("many/200.txt")));
    EXPECT_EQ(writes, 201);
    EXPECT_EQ(itemsAddedCount(), 201);

    Providers runaway;
    // The <= makes one provider more than the maximum, 10001 against 10000, so this is the
    // smallest drop over the limit.
    for (std::size_t i = 0; i <= DockBarDrops::maximumBarDropCount; ++i) {
        runaway.push_back(SimItemProvider::file(Url::fileUrl("/runaway/" + std::to_string(i))));
    }
    EXPECT_FALSE(drops(dock).handleDrop(runaway));
    EXPECT_FALSE(static_cast<SimItemProvider&>(*runaway.front()).isLoading()) << "nothing of it loads";
    EXPECT_TRUE(logged("Drop of 10001 items refused: a dock takes at most 10000 at once."));
}

TEST_F(DockBarDropsTest, TheBarRefusesDropsWithNothingUsable) {
    const auto dock = addDock();
    EXPECT_FALSE(drops(dock).handleDrop(Providers{}));
    // Text offers neither a file nor a link, so this is refused at once, without waiting for a
    // load.
    EXPECT_FALSE(drops(dock).handleDrop(Providers{SimItemProvider::text("hello")}));

    // A failed load is logged; the drop's other items still land.
    const auto failing = SimItemProvider::failing("The source went away");
    const auto good = SimItemProvider::file(make("kept.txt"));
    // Accepted because both providers offer something usable; the failure shows only when the load
    // ends.
    EXPECT_TRUE(drops(dock).handleDrop(Providers{failing, good}));
    complete({failing, good});
    EXPECT_TRUE(logged("Drop load failed: The source went away."));
    // The three items the dock starts with plus kept.txt. The two refused drops and the failed
    // load added nothing.
    EXPECT_EQ(stored(dock.id()).items.size(), 4u);
}

// The row's item decides what happens: an application opens the files, a folder copies them, and
// other items here leave the drop to the bar. The dock starts with four items, and that count
// tells the outcomes apart.
TEST_F(DockBarDropsTest, ARowHandsFilesToItsItemOrActsAsTheBar) {
    const Url folder = make("Inbox", true);
    const Url plain = make("plain.txt");
    const auto folderItem = DockItem(DockItem::Kind::file(folder), std::nullopt, std::nullopt);
    const auto fileItem = DockItem(DockItem::Kind::file(plain), std::nullopt, std::nullopt);
    const auto link =
        DockItem(DockItem::Kind::url(*Url::parse("https://example.com")), std::nullopt, std::nullopt);
    const auto dock = addDock({.items = {appItem("Preview"), folderItem, fileItem, link}});
    const Url report = make("report.pdf");
    const auto bar = view(dock);

    // An application opens the files; the dock stays as it is.
    auto provider = SimItemProvider::file(report);
    EXPECT_TRUE(bar->handleDrop(dock.items[0].id().uuidString(), Providers{provider}));
    complete({provider});
    ASSERT_EQ(mac.workspace().openedDocuments().size(), 1u);
    EXPECT_EQ(mac.workspace().openedDocuments()[0].urls, std::vector<Url>{report});
    EXPECT_EQ(mac.workspace().openedDocuments()[0].applicationUrl, appURL("Preview"));
    EXPECT_EQ(stored(dock.id()).items.size(), 4u);

    // A folder receives a copy and shows it.
    provider = SimItemProvider::file(report);
    EXPECT_TRUE(bar->handleDrop(folderItem.id().uuidString(), Providers{provider}));
    complete({provider});
    EXPECT_TRUE(fs::exists(folder.filePath() / "report.pdf"));
    EXPECT_TRUE(fs::exists(report.filePath())) << "the dropped file stays where it was";
    // The selection shown is the copy inside the folder, not the dropped original.
    EXPECT_EQ(mac.workspace().revealedSelections().back(),
              std::vector<Url>{Url::fileUrl(folder.filePath() / "report.pdf")});

    // A plain file and a link take no files: the drop is the bar's.
    for (const auto& target : {fileItem, link}) {
        provider = SimItemProvider::file(report);
        EXPECT_TRUE(bar->handleDrop(target.id().uuidString(), Providers{provider}));
        complete({provider});
    }
    // Four items plus one for each of the two drops. Both add the same report, since the bar does
    // not filter out duplicates.
    EXPECT_EQ(stored(dock.id()).items.size(), 6u);
    EXPECT_EQ(stored(dock.id()).items.back().kind, DockItem::Kind::file(report));

    // A row whose item takes files refuses a drag without any.
    EXPECT_FALSE(bar->handleDrop(folderItem.id().uuidString(), Providers{SimItemProvider::text("x")}));
}

TEST_F(DockBarDropsTest, AStackGainsChildrenOnceAndAShelfKeepsItsNewestTwelve) {
    const Url kept = make("a.txt");
    const auto stack = DockItem(DockItem::Kind::stack("Work"), std::nullopt, std::nullopt, 0,
                                {DockItem(DockItem::Kind::file(kept), std::nullopt, std::nullopt)});
    const auto shelf = DockItem(DockItem::Kind::widget(DockWidget::shelf()), std::nullopt, std::nullopt);
    const auto dock = addDock({.items = {stack, shelf}});
    const auto bar = view(dock);

    // Spells the path of a.txt with an extra ./ in it, so it equals the stored child only after
    // the path is normalised.
    const Url redundant = *Url::parse(kept.deletingLastPathComponent().absoluteString() + "./a.txt");
    const Url app = make("Apps/Calc.app", true);
    const auto again = SimItemProvider::file(redundant);
    const auto twice = SimItemProvider::file(app);
    const auto twiceMore = SimItemProvider::file(app);
    const auto failing = SimItemProvider::failing("Permission denied");
    EXPECT_TRUE(bar->handleDrop(stack.id().uuidString(), Providers{again, twice, twiceMore, failing}));
    // The failure comes first and must not stop the rest. The child already there and the second
    // copy of Calc are skipped, so one child grows to two.
    complete({failing, again, twice, twiceMore});
    const auto& children = stored(dock.id()).items[0].children;
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[1].kind, DockItem::Kind::app(app));
    EXPECT_EQ(mac.logSink().count("Item drop failed: Permission denied.", "dock"), 1u);

    std::vector<std::shared_ptr<SimItemProvider>> fifteen;
    Providers providers;
    // The names 1 to 15 follow the order of completion. With room for twelve, the three oldest go,
    // leaving 4 to 15.
    for (int i = 1; i <= 15; ++i) {
        fifteen.push_back(SimItemProvider::file(make("shelf/" + std::to_string(i))));
        providers.push_back(fifteen.back());
    }
    EXPECT_TRUE(bar->handleDrop(shelf.id().uuidString(), providers));
    for (const auto& provider : fifteen) {
        provider->complete();
    }
    mac.loop().runPending();
    const auto& staged = stored(dock.id()).items[1].children;
    ASSERT_EQ(staged.size(), 12u);
    EXPECT_EQ(staged.front().fileURL()->lastPathComponent(), "4");
    EXPECT_EQ(staged.back().fileURL()->lastPathComponent(), "15");
}

// Two drops on one stack, both begun before either completes: each is applied to the stack as the
// dock holds it when its files have loaded. Built on the copy the drag found, the second would
// put back the stack without the first drop's child.
TEST_F(DockBarDropsTest, OverlappingDropsAndARemovalInBetweenLoseNothing) {
    const auto stack = DockItem(DockItem::Kind::stack("Work"), std::nullopt, std::nullopt);
    const auto dock = addDock({.items = {appItem("Mail"), stack}});
    const auto bar = view(dock);
    const Url one = make("one.txt");
    const Url two = make("two.txt");
    const auto first = SimItemProvider::file(one);
    const auto second = SimItemProvider::file(two);
    bar->handleDrop(stack.id().uuidString(), Providers{first});
    bar->handleDrop(stack.id().uuidString(), Providers{second});
    // Each call also runs the loop, so the first child is stored before the second drop is
    // applied.
    complete({first});
    complete({second});
    const auto& children = stored(dock.id()).items[1].children;
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0].kind, DockItem::Kind::file(one));
    EXPECT_EQ(children[1].kind, DockItem::Kind::file(two));

    // The naive path: the second drop's change made on the item the drag found.
    DockItem naive = stack;
    // The local stack was never updated and still has no children, so appending one file gives one
    // child where the store has two.
    naive.children =
        DockBarDrops::appendingChildren(stack.children, {two}, DockBarDrops::ChildKinds::filesOnly);
    EXPECT_EQ(naive.children.size(), 1u) << "built on the captured copy, the first drop's child is lost";

    // A stack removed while its drop loads stays removed.
    const auto late = SimItemProvider::file(make("late.txt"));
    bar->handleDrop(stack.id().uuidString(), Providers{late});
    // The removal falls between the start of the load and its end. The completion then finds no
    // stack with that id, and it must neither bring the stack back nor add the file to the bar, so
    // only Mail remains.
    DockItemEdits(registry, dock.id(), dock.name).removePinnedItem(stack.id());
    complete({late});
    EXPECT_EQ(stored(dock.id()).items.size(), 1u);
}

// The item covers x from 10 to 50 and the separator from 50 to 60. The points tried at x 20, 55
// and 5 fall on the item, on the separator and before the first row, and only the first gives a
// row id.
TEST_F(DockBarDropsTest, TheRowUnderADragIsAnyRowButASeparator) {
    DockBarLayout layout;
    DockBarLayout::Row item("item", appItem("Mail"));
    item.frame = {10, 0, 40, 40};
    DockBarLayout::Row separator("separator-running", DockItem(DockItem::Kind::separator(), {}, {}));
    separator.kind = DockBarLayout::Row::Kind::separator;
    separator.frame = {50, 0, 10, 40};
    layout.rows = {item, separator};
    EXPECT_EQ(DockBarDrops::rowAt(layout, {20, 20}), "item");
    EXPECT_EQ(DockBarDrops::rowAt(layout, {55, 20}), std::nullopt);
    EXPECT_EQ(DockBarDrops::rowAt(layout, {5, 20}), std::nullopt);
}

} // namespace
