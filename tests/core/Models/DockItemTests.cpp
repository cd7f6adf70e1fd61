/*
 * Checks a single dock item: its JSON form, its label and icon, and what it does when it is
 * launched, opened, revealed or given files. The tests make items with item() or decodeItem() and
 * read the effects from the simulated Mac, whose workspace records opened addresses and counts
 * icon lookups, and whose image service counts decodes. Icons depend on state outside the item,
 * namely the override store, the workspace's bundle table and the file on disk, so those tests set
 * up that state before they ask.
 */
#include "Foundation/JsonWriter.hpp"
#include "Models/DockItem.hpp"
#include "Services/AppIconOverrideStore.hpp"
#include "SimImages.hpp"
#include "SimulatedMac.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace korvane;

namespace {

// The result is dereferenced unchecked, so the text must be one that Url::parse accepts.
Url url(const char* text) {
    return *Url::parse(text);
}

// Each call makes an item with an identity of its own, so two calls with the same kind do not
// compare equal.
DockItem item(DockItem::Kind kind) {
    return DockItem(std::move(kind), std::nullopt, std::nullopt);
}

DockItem decodeItem(const std::string& text) {
    return decodeJson<DockItem>(parseJson(text));
}

class DockItemTest : public ::testing::Test {
protected:
    SimulatedMac mac;
    // The trailing slash is part of the URL. Lookups in the bundle table and the comparison with
    // running applications use it exactly, so the same path without a slash is another key.
    const Url mail = url("file:///Applications/Mail.app/");
    // Initialised from mac, which must therefore stay declared above it.
    std::filesystem::path temp = mac.folders().homeDirectory();
};

} // namespace

TEST_F(DockItemTest, NestedItemsOfEveryKindSurviveWritingAndReading) {
    // Uses values that are easily lost: an empty display name, which is not the same as none, a
    // negative badge count and raw bytes.
    DockItem inner(DockItem::Kind::stack("Inner"), "", Bytes{1, 2, 3}, -4,
                   {item(DockItem::Kind::separator())});
    DockItem outer(DockItem::Kind::stack("Work"), std::nullopt, std::nullopt, 0,
                   {item(DockItem::Kind::app(mail)), item(DockItem::Kind::file(url("file:///tmp/a%20b.txt"))),
                    item(DockItem::Kind::url(url("https://example.com/x?y=1"))),
                    item(DockItem::Kind::widget(DockWidget::shelf())), inner});
    const Json encoded = encodeJson(outer);
    EXPECT_EQ(decodeItem(writeJsonPretty(encoded)), outer);

    // Optional keys are left out, never null; "children" is always written.
    EXPECT_FALSE(encoded.contains("displayName"));
    EXPECT_FALSE(encoded.contains("customIconData"));
    // The first child is the application item, which has no children and still writes an empty
    // list.
    EXPECT_EQ(encoded["children"][0]["children"], Json::array());
    EXPECT_EQ(encoded["id"], outer.id().uuidString());
    // A kind is an object with one member named after it. The writer escapes slashes, so the
    // expected text holds a backslash before each.
    EXPECT_EQ(writeJsonCompact(encoded["children"][0]["kind"]),
              R"({"app":{"bundleURL":"file:\/\/\/Applications\/Mail.app\/"}})");
    EXPECT_EQ(writeJsonCompact(encoded["children"][3]["kind"]), R"({"widget":{"_0":{"shelf":{}}}})");
    // The bytes 1, 2, 3 are AQID in Base64.
    EXPECT_EQ(writeJsonCompact(encodeJson(inner)).find(R"("customIconData":"AQID")") != std::string::npos,
              true);

    // Items differing only in identity are different items.
    EXPECT_NE(item(DockItem::Kind::separator()), item(DockItem::Kind::separator()));
}

TEST_F(DockItemTest, ReaderAcceptsEitherLetterCaseAndIgnoresUnknownMembers) {
    // The unknown "bogus" does not count as a second kind next to "url", a null "displayName"
    // reads as absent, and the lower-case identifier comes back in upper case.
    const DockItem read = decodeItem(R"({"id": "0f8fad5b-d9cb-469f-a165-70867728950e", "badgeCount": 2,
        "children": [], "displayName": null, "note": true,
        "kind": {"url": {"url": "mailto:someone@example.com", "extra": 1}, "bogus": {}}})");
    EXPECT_EQ(read.id().uuidString(), "0F8FAD5B-D9CB-469F-A165-70867728950E");
    EXPECT_EQ(read.kind, DockItem::Kind::url(url("mailto:someone@example.com")));
    EXPECT_EQ(read.displayName, std::nullopt);
    EXPECT_EQ(read.badgeCount, 2);
}

TEST_F(DockItemTest, MalformedItemsFailAtAnyDepth) {
    const std::string id = R"("id": "0F8FAD5B-D9CB-469F-A165-70867728950E")";
    // Wraps the members in braces with a valid identifier in front, so a failure has to come from
    // the rest. Calls can be nested to put a bad item deeper.
    const auto with = [&](const std::string& rest) { return "{" + id + ", " + rest + "}"; };
    const std::string sep = R"("kind": {"separator": {}})";
    const std::string invalidKeys = "Invalid number of keys found, expected one.";
    struct Case {
        std::string json;
        std::string message; // exact text where the format is fixed
    };
    // Two known kinds, no kind at all and one unknown kind share a message, because only known
    // names are counted: two, zero and zero where one is expected. "AQI" fails as Base64 for
    // having three characters instead of a multiple of four. The last case hides a missing
    // "children" two levels down.
    const std::vector<Case> cases = {
        {with(sep + R"(, "badgeCount": 0)"), ""}, // no children
        {with(sep + R"(, "children": [])"), ""},  // no badge count
        {with(R"("kind": {"separator": {}, "stack": {"name": "x"}}, "badgeCount": 0, "children": [])"),
         invalidKeys},
        {with(R"("kind": {}, "badgeCount": 0, "children": [])"), invalidKeys},
        {with(R"("kind": {"folder": {}}, "badgeCount": 0, "children": [])"), invalidKeys},
        {with(R"("kind": {"app": {}}, "badgeCount": 0, "children": [])"), ""},
        {with(R"("kind": {"app": {"bundleURL": "no scheme"}}, "badgeCount": 0, "children": [])"), ""},
        {with(R"("kind": {"separator": []}, "badgeCount": 0, "children": [])"), ""},
        {with(R"("kind": {"widget": {"_0": {"pet": {}}}}, "badgeCount": 0, "children": [])"), ""},
        {with(sep + R"(, "badgeCount": 0, "children": [], "customIconData": "AQI")"), ""},
        {with(sep + R"(, "badgeCount": 0, "children": [], "displayName": 3)"), ""},
        {with(sep + R"(, "badgeCount": 1.5, "children": [])"), ""},
        {with(sep + R"(, "badgeCount": 0, "children": {})"), ""},
        {with(sep + R"(, "badgeCount": 0, "children": [)" +
              with(sep + R"(, "badgeCount": 0, "children": [)" + with(sep + R"(, "badgeCount": 0)") + "]") +
              "]"),
         ""},
    };
    for (const auto& c : cases) {
        // Written out instead of EXPECT_THROW because the message is compared too. An exception of
        // another type is not caught here and fails the test.
        try {
            (void)decodeItem(c.json);
            ADD_FAILURE() << c.json << " decoded";
        } catch (const DecodingError& e) {
            if (!c.message.empty()) {
                EXPECT_EQ(e.what(), c.message) << c.json;
            }
        }
    }
}

TEST_F(DockItemTest, AbsurdNestingIsADecodeFailureNotACrash) {
    std::string text;
    // Each level opens an object and a list, so the text nests at least 40000 deep. Plain
    // recursion over it could exhaust the call stack, so a limit has to stop it with a
    // DecodingError.
    const int levels = 20000;
    for (int i = 0; i < levels; ++i) {
        text += R"({"id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "kind": {"stack": {"name": "s"}}, )"
                R"("badgeCount": 0, "children": [)";
    }
    for (int i = 0; i < levels; ++i) {
        text += "]}";
    }
    EXPECT_THROW(decodeItem(text), DecodingError);

    // Stacks inside stacks at a depth people actually build still read.
    DockItem deep = item(DockItem::Kind::separator());
    // Each pass puts the item so far into a new stack, which ends with a separator inside 30
    // stacks. The depth limit must leave room for this.
    for (int i = 0; i < 30; ++i) {
        deep = DockItem(DockItem::Kind::stack("s"), std::nullopt, std::nullopt, 0, {deep});
    }
    EXPECT_EQ(decodeItem(writeJsonPretty(encodeJson(deep))), deep);
}

TEST_F(DockItemTest, Labels) {
    struct Case {
        DockItem item;
        std::string label;
    };
    // Applications lose the ".app" ending while files keep theirs, and percent escapes are
    // decoded. A link shows its host, or its whole text when it has none, as with mailto. A
    // display name wins whenever it is present, even when it is empty.
    const Case cases[] = {
        {item(DockItem::Kind::app(mail)), "Mail"},
        {item(DockItem::Kind::app(url("file:///Applications/My%20Tool.app"))), "My Tool"},
        {item(DockItem::Kind::file(url("file:///Users/me/Gone%20Report.pdf"))), "Gone Report.pdf"},
        {item(DockItem::Kind::url(url("https://example.com/path"))), "example.com"},
        {item(DockItem::Kind::url(url("mailto:someone@example.com"))), "mailto:someone@example.com"},
        {item(DockItem::Kind::separator()), ""},
        {item(DockItem::Kind::stack("Projects")), "Projects"},
        {item(DockItem::Kind::widget(DockWidget::pet({DockWidget::PetConfiguration::Species::cat, ""}))),
         "Mochling"},
        {DockItem(DockItem::Kind::app(mail), "", std::nullopt), ""},
        {DockItem(DockItem::Kind::stack("Projects"), "Mine", std::nullopt), "Mine"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.item.label(), c.label);
    }
}

TEST_F(DockItemTest, IconComesFromCustomDataThenOverrideThenKind) {
    const std::string bundleID = "com.example.mail";
    // Overrides are stored by bundle identifier, so the workspace must know the one for this URL
    // before an override can be found.
    mac.workspace().bundles[mail] = bundleID;
    // The two images differ in size, 3 by 2 against 5 by 5, so the size of the result tells which
    // source it came from.
    const Bytes png = *mac.images().pngData(SimImages::solid(3, 2, 0xFF0000FF));
    const Bytes overridePng = *mac.images().pngData(SimImages::solid(5, 5, 0x00FF00FF));

    const auto sizeOf = [](const Image& image) { return image.size(); };
    // With neither custom data nor an override, the icon is the one the workspace has for the
    // file.
    EXPECT_EQ(SimImages::originOf(item(DockItem::Kind::app(mail)).resolvedIcon()),
              "file-icon:/Applications/Mail.app/");
    ASSERT_TRUE(AppIconOverrideStore::shared().setIconData(overridePng, bundleID));
    EXPECT_EQ(sizeOf(item(DockItem::Kind::app(mail)).resolvedIcon()), (Size{5, 5}));
    EXPECT_EQ(sizeOf(DockItem(DockItem::Kind::app(mail), std::nullopt, png).resolvedIcon()), (Size{3, 2}));
    // Custom data that is no image does not end the search: the override is used next.
    EXPECT_EQ(sizeOf(DockItem(DockItem::Kind::app(mail), std::nullopt, Bytes{'n', 'o'}).resolvedIcon()),
              (Size{5, 5}));
    // A small file of more pixels than an icon may have is never decoded: the next icon shows.
    EXPECT_EQ(sizeOf(DockItem(DockItem::Kind::app(mail), std::nullopt, SimImages::blankPng(4097, 4096))
                         .resolvedIcon()),
              (Size{5, 5}));

    // Only application items reach the override store; a bundle without identifier falls through.
    const Url other = url("file:///Applications/Other.app");
    mac.workspace().bundles[other] = std::nullopt;
    EXPECT_EQ(SimImages::originOf(item(DockItem::Kind::app(other)).resolvedIcon()),
              "file-icon:/Applications/Other.app");
    // The same path as a file item skips the override stored for its bundle and shows the plain
    // file icon.
    EXPECT_EQ(SimImages::originOf(item(DockItem::Kind::file(mail)).resolvedIcon()),
              "file-icon:/Applications/Mail.app/");
    EXPECT_EQ(SimImages::originOf(item(DockItem::Kind::url(url("https://a.b"))).resolvedIcon()),
              "symbol:link.circle.fill");
    EXPECT_EQ(SimImages::originOf(item(DockItem::Kind::stack("s")).resolvedIcon()), "symbol:square.grid.2x2");
    EXPECT_EQ(SimImages::originOf(item(DockItem::Kind::widget(DockWidget::liveDock())).resolvedIcon()),
              "symbol:dock.rectangle");
    EXPECT_TRUE(item(DockItem::Kind::separator()).resolvedIcon().isEmpty());
}

TEST_F(DockItemTest, AFileIconIsLookedUpOnceUntilTheFileOrTheOverridesChange) {
    const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / "korvane-icon-cache.txt";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // first lookup.
    std::ofstream(file) << "one";
    const DockItem shown = item(DockItem::Kind::file(Url::fileUrl(file.string())));
    const auto lookups = [this] { return mac.workspace().iconLookups; };

    shown.resolvedIcon();
    // A second item with its own identity adds no lookup, so the cached icon belongs to the file
    // and not to the item.
    item(DockItem::Kind::file(Url::fileUrl(file.string()))).resolvedIcon(); // another dock, same file
    EXPECT_EQ(lookups(), 1U);

    // Moving the write time by hand makes the change visible without waiting or depending on how
    // finely the file system keeps time.
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(5));
    shown.resolvedIcon();
    EXPECT_EQ(lookups(), 2U);

    mac.workspace().bundles[mail] = "com.example.mail";
    // The override is for another application, yet the file's icon is looked up again: a change in
    // the store makes earlier icons stale as a whole.
    ASSERT_TRUE(AppIconOverrideStore::shared().setIconData(
        *mac.images().pngData(SimImages::solid(5, 5, 0x00FF00FF)), "com.example.mail"));
    shown.resolvedIcon();
    EXPECT_EQ(lookups(), 3U);
    // The temporary directory may outlive the test, so the file is taken away.
    std::filesystem::remove(file);
}

// Every view that shows an item asks for its icon (its dock's cell, its preview popover at each
// repaint, the editor's row): the item's own data is decoded once for them all, and data that
// holds no image is not read again at every ask.
TEST_F(DockItemTest, AnItemsOwnIconIsDecodedOnceForEveryViewThatShowsIt) {
    const Bytes png = *mac.images().pngData(SimImages::solid(3, 2, 0xFF0000FF));
    const DockItem application(DockItem::Kind::app(mail), std::nullopt, png);
    const DockItem link(DockItem::Kind::url(url("https://a.b")), std::nullopt, png);
    // Two bytes that are no image, to show that a failed decode is remembered as well.
    const DockItem unreadable(DockItem::Kind::url(url("https://c.d")), std::nullopt, Bytes{'n', 'o'});

    const Image shown = application.resolvedIcon();
    for (int view = 0; view < 3; ++view) {
        EXPECT_EQ(application.resolvedIcon(), shown);
        EXPECT_EQ(link.resolvedIcon(), shown) << "the same data on another item";
        EXPECT_EQ(SimImages::originOf(unreadable.resolvedIcon()), "symbol:link.circle.fill");
    }
    // Ten requests lead to two decodes: one for the PNG that two items share and one for the
    // unreadable bytes.
    EXPECT_EQ(mac.images().decodes, 2U);
}

TEST_F(DockItemTest, BundleIdentifierAndRunningStateOnlyForApplications) {
    mac.workspace().bundles[mail] = "com.example.mail";
    EXPECT_EQ(item(DockItem::Kind::app(mail)).bundleID(), "com.example.mail");
    EXPECT_EQ(item(DockItem::Kind::file(mail)).bundleID(), std::nullopt);
    // This URL has no entry in the bundle table, as for an application that is no longer there.
    EXPECT_EQ(item(DockItem::Kind::app(url("file:///Applications/Removed.app"))).bundleID(), std::nullopt);

    const auto runningAt = [](std::optional<Url> bundle) {
        RunningApplication application;
        application.bundleUrl = std::move(bundle);
        return application;
    };
    // The first entry has no bundle URL and must simply not match.
    mac.workspace().running = {runningAt(std::nullopt), runningAt(url("file:///Applications/Mail.app"))};
    EXPECT_FALSE(item(DockItem::Kind::app(mail)).isRunning()); // no trailing slash: another URL
    mac.workspace().running.push_back(runningAt(mail));
    EXPECT_TRUE(item(DockItem::Kind::app(mail)).isRunning());
    EXPECT_FALSE(item(DockItem::Kind::file(mail)).isRunning());

    EXPECT_EQ(item(DockItem::Kind::app(mail)).fileURL(), mail);
    EXPECT_EQ(item(DockItem::Kind::url(url("https://a.b"))).fileURL(), std::nullopt);
}

TEST_F(DockItemTest, FileDropsGoToApplicationsStacksFoldersAndTheShelf) {
    const auto folder = temp / "Folder";
    std::filesystem::create_directories(folder);
    const auto file = temp / "note.txt";
    std::ofstream(file) << "x";
    // The link leads to a folder but is expected to refuse drops, so the item's own path is judged
    // and not the target of the link.
    std::filesystem::create_directory_symlink(folder, temp / "Link");

    struct Case {
        DockItem::Kind kind;
        bool accepts;
    };
    // For a file item the answer comes from the disk at the time of asking: an existing folder
    // accepts, while a plain file or a path with nothing there does not.
    const Case cases[] = {
        {DockItem::Kind::app(mail), true},
        {DockItem::Kind::stack("s"), true},
        {DockItem::Kind::file(Url::fileUrl(folder, true)), true},
        {DockItem::Kind::file(Url::fileUrl(file)), false},
        {DockItem::Kind::file(Url::fileUrl(temp / "Deleted")), false},
        {DockItem::Kind::file(Url::fileUrl(temp / "Link")), false},
        {DockItem::Kind::url(url("https://a.b")), false},
        {DockItem::Kind::separator(), false},
        {DockItem::Kind::widget(DockWidget::shelf()), true},
        {DockItem::Kind::widget(DockWidget::liveDock()), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(item(c.kind).acceptsFileDrops(), c.accepts) << item(c.kind).label();
    }
}

TEST_F(DockItemTest, ActionsGoThroughTheWorkspace) {
    const Url doc = url("file:///Users/me/a.txt");
    const Url link = url("https://example.com");

    item(DockItem::Kind::app(mail)).launch();
    item(DockItem::Kind::file(doc)).launch();
    item(DockItem::Kind::url(link)).launch();
    item(DockItem::Kind::stack("s")).launch();
    item(DockItem::Kind::separator()).launch();
    // Lets work queued on the simulated loop finish before the records are read.
    mac.loop().runPending();
    // Stops the test when the count is wrong, because the next lines index the first entry. Only
    // the application item is recorded here; the file and the link go to openedUrls(), and the
    // stack and the separator open nothing.
    ASSERT_EQ(mac.workspace().openedApplications().size(), 1u);
    EXPECT_EQ(mac.workspace().openedApplications()[0].url, mail);
    EXPECT_TRUE(mac.workspace().openedApplications()[0].configuration.activates);
    EXPECT_EQ(mac.workspace().openedUrls(), (std::vector<Url>{doc, link}));

    // Of these three calls only the first has an effect: an empty list opens nothing, and a file
    // item cannot open documents.
    item(DockItem::Kind::app(mail)).open({doc});
    item(DockItem::Kind::app(mail)).open({});
    item(DockItem::Kind::file(doc)).open({doc});
    ASSERT_EQ(mac.workspace().openedDocuments().size(), 1u);
    EXPECT_EQ(mac.workspace().openedDocuments()[0].urls, std::vector<Url>{doc});
    EXPECT_EQ(mac.workspace().openedDocuments()[0].applicationUrl, mail);
    EXPECT_TRUE(mac.workspace().openedDocuments()[0].configuration.activates);

    item(DockItem::Kind::app(mail)).revealInFinder();
    item(DockItem::Kind::file(doc)).revealInFinder();
    item(DockItem::Kind::url(link)).revealInFinder();
    // Each call makes a selection of its own, and the web link adds none.
    EXPECT_EQ(mac.workspace().revealedSelections(), (std::vector<std::vector<Url>>{{mail}, {doc}}));
}
