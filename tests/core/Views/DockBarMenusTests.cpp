/*
 * Drives the dock's context menus on a simulated desktop: a dock is stored in the registry, a view
 * is built from it, an entry is found by its titles and run, and the result is read back from the
 * registry, the workspace, the dialogs or the log. Entries look up the dock when they are chosen,
 * so several tests keep one menu while the record changes beneath it. Answers to dialogs are
 * queued before the entry is chosen, and an empty queue counts as cancelling. The icon tests also
 * write image files and run the loop before they look at the outcome.
 */
#include "DockPanelFixture.hpp"
#include "Foundation/FileIO.hpp"
#include "Views/CustomIconChoice.hpp"
#include "Views/DockPanelPresentation.hpp"
#include "Views/DorezOrozView.hpp"

#include <filesystem>
#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::testing;

namespace {

using Entry = DockMenu::Entry;

// Tests read a dock back through stored() after each edit, because the configuration that addDock
// returned is a snapshot and does not follow the registry.
class DockBarMenusTest : public DockPanelFixture {
protected:
    // Only Mail and Korvane have a bundle identifier on disk from the start. A test that needs one
    // for another application must add it itself, and "Plain" relies on having none.
    DockBarMenusTest() {
        mac.workspace().bundles[appURL("Mail")] = "com.example.mail";
        mac.workspace().bundles[appURL("Korvane")] = "com.korvane.app";
        mac.loop().runPending();
    }

    // Every view shares the one state object, so a test may build a new view after each edit, as
    // the views differ only in the configuration they were given.
    std::shared_ptr<DorezOrozView> makeView(const DockConfiguration& config) {
        return barView(config, state);
    }
    // The view of the dock as the registry holds it now.
    std::shared_ptr<DorezOrozView> view(const Uuid& dockID) { return makeView(stored(dockID)); }

    // The identifier given here belongs to the running process, while the bundles map holds what
    // the application on disk declares; a test may need both. Running the loop lets the launch
    // notice arrive before a view is built.
    void launch(std::int32_t pid, const std::string& name, std::optional<std::string> bundleID = {}) {
        RunningApplication app = runningApp(pid, name);
        app.bundleIdentifier = std::move(bundleID);
        mac.workspace().launch(app);
        mac.loop().runPending();
    }
    // Chooses the entry reached through `path` in the menu.
    static void choose(const DockMenu& menu, std::initializer_list<std::string> path) {
        // A failed ASSERT returns from this helper only, so the calling test goes on. The checks
        // still keep a missing, disabled or non-button entry from being run.
        const Entry* entry = menu.find(path);
        ASSERT_NE(entry, nullptr) << *path.begin();
        ASSERT_EQ(entry->kind, Entry::Kind::button);
        ASSERT_TRUE(entry->isEnabled);
        entry->action();
    }
    // Describes each stored item, hidden ones included, in stored order. Stacks and widgets get a
    // prefix so that an application with the same name cannot pass for one; whatever is no stack,
    // widget or separator falls through to its plain label.
    std::vector<std::string> kinds(const Uuid& dockID) {
        std::vector<std::string> out;
        for (const auto& item : stored(dockID).items) {
            out.push_back(item.kind.stackName() ? "stack " + *item.kind.stackName()
                          : item.widget()       ? "widget " + item.widget()->displayName()
                          : item.isSeparator()  ? "separator"
                                                : item.label());
        }
        return out;
    }

    // Declared in the fixture so that it outlives every view a test makes from it.
    std::shared_ptr<DockBarState> state = DockBarState::make(AppIconOverrideStore::shared());
};

// Builds an item with neither of the two optional values. Tests that need icon bytes call the
// DockItem constructor directly.
DockItem item(DockItem::Kind kind) {
    return DockItem(std::move(kind), std::nullopt, std::nullopt);
}

TEST_F(DockBarMenusTest, ADockShowsItsFirstItemsAndNoEditLosesTheOthers) {
    // A record of more items than a dock shows (another program's, a damaged sync's): the bar shows
    // the first ones and says once what it leaves out, and every edit keeps the others.
    const std::size_t shown = DockDisplayItems::maximumShownItems;
    // Separators fill the shown part exactly, so the next two items are the first ones past the
    // limit. Each separator has its own id, which lets single ones be removed below.
    std::vector<DockItem> items;
    for (std::size_t i = 0; i < shown; ++i) {
        items.push_back(item(DockItem::Kind::separator()));
    }
    const DockItem hiddenApp = appItem("Hidden");
    const DockItem hiddenSeparator = item(DockItem::Kind::separator());
    items.push_back(hiddenApp);
    items.push_back(hiddenSeparator);
    const auto dock = addDock({.name = "Many", .items = items});

    EXPECT_EQ(view(dock.id())->displayRows().size(), shown);
    choose(view(dock.id())->dockContextMenu(), {"Add Separator"});
    choose(view(dock.id())->itemContextMenu(items[0].id().uuidString()), {"Remove Separator"});
    // The remaining edits go through the drop handler and the item edits instead of a menu, since
    // each of these paths could store the shortened list by mistake.
    DockBarDrops(registry, dock.id(), dock.name, mac.scheduler()).addItem(appURL("Notes"));
    const DockItemEdits edits(registry, dock.id(), dock.name);
    // The replacement keeps the id of the item it was copied from, and that id is how the edit
    // finds its place. By now items[0] is the second of the original separators, the first having
    // been removed.
    auto replaced = stored(dock.id()).items[0];
    replaced.displayName = "Renamed";
    edits.replacePinnedItem(replaced);
    edits.removeRow(view(dock.id())->displayRows()[2]);

    // With n shown items the record starts at n + 2. Two additions and two removals bring it back
    // to n + 2, while the rename leaves the count alone. Both removals hit shown separators, so n
    // - 2 of those remain and the hidden pair moves to positions n - 2 and n - 1, followed by the
    // new separator and Notes.
    const auto& kept = stored(dock.id()).items;
    ASSERT_EQ(kept.size(), shown + 2);
    EXPECT_EQ(kept[0].displayName, "Renamed");
    EXPECT_EQ(kept[shown - 2].id(), hiddenApp.id());
    EXPECT_EQ(kept[shown - 1].id(), hiddenSeparator.id());
    EXPECT_EQ(kinds(dock.id()).back(), "Notes");
    EXPECT_TRUE(mac.log().contains("Dock " + dock.id().uuidString() + " holds " + std::to_string(shown + 2) +
                                       " items; it shows the first " + std::to_string(shown) +
                                       " and keeps the others in its file.",
                                   "dock"));
    // Counts by the format and not by the finished text, so a second line with another total, such
    // as n + 3 after the first addition, would be caught too.
    EXPECT_EQ(mac.log().countFormat(
                  "Dock %s holds %ld items; it shows the first %ld and keeps the others in its file."),
              1u);
}

TEST_F(DockBarMenusTest, BackgroundMenuOffersItsEntriesInOrderAndEachAddsANewItem) {
    const auto dock = addDock({.items = {appItem("Mail")}});
    // This one menu serves all the choices below. If its entries wrote back the record from when
    // it opened, each addition would wipe out the one before.
    const DockMenu menu = view(dock.id())->dockContextMenu();
    EXPECT_EQ(menu.outline(),
              "Add App…, Add App Folder, Add Widget (Clock, Shelf, Space Indicator, Live Dock, "
              "Pimlo), Add Separator, -, Rename…, -, Delete Dock");
    EXPECT_EQ(menu.find({"Delete Dock"})->role, Entry::Role::destructive);

    // No duplicate check: every choice adds a new item, each with its own id.
    for (const auto& path : std::vector<std::initializer_list<std::string>>{{"Add App Folder"},
                                                                            {"Add App Folder"},
                                                                            {"Add Widget", "Live Dock"},
                                                                            {"Add Widget", "Live Dock"},
                                                                            {"Add Widget", "Pimlo"},
                                                                            {"Add Separator"}}) {
        choose(menu, path);
    }
    EXPECT_EQ(kinds(dock.id()),
              (std::vector<std::string>{"Mail", "stack Folder", "stack Folder", "widget Live Dock",
                                        "widget Live Dock", "widget Pimlo", "separator"}));
    const auto& items = stored(dock.id()).items;
    EXPECT_NE(items[1].id(), items[2].id());
    EXPECT_TRUE(items[1].children.empty());
    // Pimlo is the fifth title in the Add Widget submenu, hence index 4, and the sixth item of the
    // dock, hence index 5. Comparing the whole widget checks more than its display name.
    EXPECT_EQ(*items[5].widget(), DockWidget::allInsertable()[4]);

    // Checked before the deletion as well, otherwise a wrong path would make the later check for a
    // missing file pass without proving anything.
    const auto file = DockRegistry::appSupportURL() / "docks" / (dock.id().uuidString() + ".json");
    ASSERT_TRUE(std::filesystem::exists(file));
    choose(menu, {"Delete Dock"});
    EXPECT_TRUE(registry.docks->empty());
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(DockBarMenusTest, ItemMenuFollowsTheRowAndItsItem) {
    // Mail is both running and pinned, so it keeps its pinned row and gains the running entries.
    // Terminal is running but not pinned, which gives it a row of its own, named "running-" and
    // its path. Safari stays closed to show the shorter menu.
    launch(1, "Mail", "com.example.mail");
    launch(2, "Terminal", "com.example.terminal");
    const DockItem stack = item(DockItem::Kind::stack("Work"));
    // The bytes need not be a real image here: their presence alone brings up Reset Icon.
    const DockItem iconed(DockItem::Kind::app(appURL("Notes")), std::nullopt, Bytes{1, 2});
    const auto dock = addDock({.items = {appItem("Mail"), appItem("Safari"), iconed,
                                         item(DockItem::Kind::file(Url::fileUrl("/home/u/notes.txt"))),
                                         item(DockItem::Kind::url(*Url::parse("https://example.com"))), stack,
                                         item(DockItem::Kind::widget(DockWidget::shelf()))}});
    const auto v = view(dock.id());
    struct Case {
        std::string rowID;
        std::string outline;
    };
    const auto& items = dock.items;
    // A dash stands for a divider and parentheses hold a submenu. The widget's outline begins with
    // a dash because it has no entry of its own above the divider, and an unknown row gives an
    // empty menu.
    const Case cases[] = {
        {items[0].id().uuidString(),
         "Open, -, Options (Open at Login, Show in Finder), Show All Windows, Hide, -, "
         "Quit, -, Replace Icon…, -, Remove from Dock"},
        {items[1].id().uuidString(), "Open, -, Reveal in Finder, -, Replace Icon…, -, Remove from Dock"},
        {items[2].id().uuidString(),
         "Open, -, Reveal in Finder, -, Replace Icon…, Reset Icon, -, Remove from Dock"},
        {items[3].id().uuidString(), "Open, -, Reveal in Finder, -, Remove from Dock"},
        {items[4].id().uuidString(), "Open, -, Remove from Dock"},
        {items[5].id().uuidString(), "Open Folder, -, Remove from Dock"},
        {items[6].id().uuidString(), "-, Remove from Dock"},
        {"running-/Applications/Terminal.app",
         "Open, -, Options (Keep in Dock, Open at Login, Show in Finder), Show All Windows, Hide, -, Quit"},
        {"separator-running", "Remove Separator"},
        {"no-such-row", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(v->itemContextMenu(c.rowID).outline(), c.outline) << c.rowID;
    }
    EXPECT_EQ(v->itemContextMenu(items[6].id().uuidString()).find({"Remove from Dock"})->role,
              Entry::Role::destructive);
    // The running applications' separator belongs to no item: its entry is there but disabled.
    EXPECT_FALSE(v->itemContextMenu("separator-running").entries[0].isEnabled);

    // An application's icon override also offers the reset.
    ASSERT_TRUE(
        AppIconOverrideStore::shared().setIcon(SimImages::solid(4, 4, 0xff0000ff), "com.example.mail"));
    // The item itself still holds no icon bytes, so the entry can only come from the override kept
    // under Mail's bundle identifier.
    EXPECT_NE(view(dock.id())->itemContextMenu(items[0].id().uuidString()).find({"Reset Icon"}), nullptr);
}

TEST_F(DockBarMenusTest, ItemEntriesActOnTheItemAndTheDocksCurrentRecord) {
    launch(2, "Terminal", "com.example.terminal");
    const DockItem separator = item(DockItem::Kind::separator());
    const DockItem stack = item(DockItem::Kind::stack("Work"));
    const auto dock = addDock({.items = {appItem("Mail"), separator, stack}});
    const auto v = view(dock.id());
    const DockMenu mailMenu = v->itemContextMenu(dock.items[0].id().uuidString());
    const DockMenu terminalMenu = v->itemContextMenu("running-/Applications/Terminal.app");

    // The dock changes while the menus are open: the entries build on the record as it is then.
    registry.updateDock([&] {
        auto changed = stored(dock.id());
        changed.items.push_back(appItem("Maps"));
        return changed;
    }());
    choose(terminalMenu, {"Options", "Keep in Dock"});
    choose(v->itemContextMenu(separator.id().uuidString()), {"Remove Separator"});
    choose(mailMenu, {"Remove from Dock"});
    // The record was Mail, separator, Work, Maps. Keep in Dock appends Terminal, then the
    // separator and Mail go, which leaves three. Had an entry used the old record, Maps would be
    // lost.
    EXPECT_EQ(kinds(dock.id()), (std::vector<std::string>{"stack Work", "Maps", "Terminal"}));
    // The label alone would not show that the kept item points at the right application, so its
    // target is compared too.
    EXPECT_EQ(*stored(dock.id()).items[2].kind.target(), appURL("Terminal"));

    choose(v->itemContextMenu(stack.id().uuidString()), {"Open Folder"});
    EXPECT_EQ(*presentation.openFolderItemID, stack.id());
    // Mail has already left the dock, yet its open menu still works: Open and Reveal need only the
    // item the menu was made for, not its place in the record.
    choose(mailMenu, {"Open"});
    ASSERT_EQ(mac.workspace().openedApplications().size(), 1u);
    EXPECT_EQ(mac.workspace().openedApplications()[0].url, appURL("Mail"));
    choose(mailMenu, {"Reveal in Finder"});
    choose(terminalMenu, {"Options", "Show in Finder"});
    EXPECT_EQ(mac.workspace().revealedSelections(),
              (std::vector<std::vector<Url>>{{appURL("Mail")}, {appURL("Terminal")}}));
}

TEST_F(DockBarMenusTest, ApplicationEntriesReachTheRunningApplicationByItsIdentifier) {
    launch(7, "Terminal", "com.example.terminal");
    // The entries find the process by the identifier that the bundle declares, and the fixture
    // registers none for Terminal. Without this line the three choices below would reach nothing.
    mac.workspace().bundles[appURL("Terminal")] = "com.example.terminal";
    const auto dock = addDock({.items = {}});
    const DockMenu menu = view(dock.id())->itemContextMenu("running-/Applications/Terminal.app");
    choose(menu, {"Show All Windows"});
    choose(menu, {"Hide"});
    choose(menu, {"Quit"});
    EXPECT_EQ(mac.workspace().allWindowActivations(), std::vector<std::int32_t>{7});
    EXPECT_EQ(mac.workspace().hideRequests(), std::vector<std::int32_t>{7});
    ASSERT_EQ(mac.workspace().terminationRequests().size(), 1u);
    EXPECT_EQ(mac.workspace().terminationRequests()[0].processIdentifier, 7);

    // Once it has quit, or when its bundle declares no identifier, the entries do nothing.
    mac.workspace().quit(7);
    choose(menu, {"Quit"});
    mac.workspace().bundles[appURL("Terminal")] = std::nullopt;
    choose(menu, {"Hide"});
    EXPECT_EQ(mac.workspace().terminationRequests().size(), 1u);
    EXPECT_EQ(mac.workspace().hideRequests().size(), 1u);
}

TEST_F(DockBarMenusTest, OpenAtLoginTogglesOnlyKorvanesOwnLoginItem) {
    launch(1, "Korvane", "com.korvane.app");
    launch(2, "Mail", "com.example.mail");
    // Korvane never shows among the running extras: here it is pinned.
    const DockItem korvane = appItem("Korvane");
    const auto dock = addDock({.items = {korvane}});
    // Builds a new view and menu on each call, because the login entry's title is fixed when the
    // menu is made. A menu kept from before a toggle would still carry the old title.
    const auto menuOf = [&](const std::string& name) {
        return view(dock.id())->itemContextMenu(name == "Korvane" ? korvane.id().uuidString()
                                                                  : "running-/Applications/" + name + ".app");
    };
    auto& login = mac.loginItems();

    choose(menuOf("Korvane"), {"Options", "Open at Login"});
    EXPECT_EQ(login.mainApp, ServiceStatus::enabled);
    // The title tells the state as the menu opens.
    choose(menuOf("Korvane"), {"Options", "Remove from Login Items"});
    EXPECT_EQ(login.mainApp, ServiceStatus::notRegistered);

    // Another application always reads "Open at Login" and only beeps.
    login.mainApp = ServiceStatus::enabled;
    choose(menuOf("Mail"), {"Options", "Open at Login"});
    EXPECT_EQ(mac.dialogs().beeps, 1);
    EXPECT_EQ(login.mainApp, ServiceStatus::enabled);

    // With the failure set, the attempt must leave the status enabled and put the reason in the
    // log as the latest record.
    login.mainAppFailure = "Operation not permitted";
    choose(menuOf("Korvane"), {"Options", "Remove from Login Items"});
    EXPECT_EQ(login.mainApp, ServiceStatus::enabled);
    EXPECT_EQ(mac.log().records().back().message, "Failed to toggle login item: Operation not permitted");
}

TEST_F(DockBarMenusTest, RenameStoresTheTextAsTypedAndCancelChangesNothing) {
    const auto dock = addDock({.name = "Work", .items = {appItem("Mail")}});
    auto& dialogs = mac.dialogs();
    const DockMenu menu = view(dock.id())->dockContextMenu();
    // Surrounding spaces and an empty name are both stored unchanged. The empty answer also shows
    // that confirming an empty field differs from cancelling, which has no answer at all.
    for (const std::string typed : {"  Spaced  ", ""}) {
        dialogs.alertAnswers.push_back(typed);
        choose(menu, {"Rename…"});
        EXPECT_EQ(stored(dock.id()).name, typed);
    }
    ASSERT_EQ(dialogs.alerts.size(), 2u);
    EXPECT_EQ(dialogs.alerts[0].messageText, "Rename Dock");
    EXPECT_EQ(dialogs.alerts[0].buttons, (std::vector<std::string>{"Rename", "Cancel"}));
    // The field starts with the dock's name at the time of the first rename.
    EXPECT_EQ(dialogs.alerts[0].fieldText, "Work");
    EXPECT_EQ(dialogs.alerts[0].fieldWidth, 240);

    // The name alone would not reveal a needless save of the same text, but a changed modification
    // time would.
    const auto modified = stored(dock.id()).modifiedAt;
    choose(menu, {"Rename…"}); // no answer queued: cancelled
    EXPECT_EQ(stored(dock.id()).name, "");
    EXPECT_EQ(stored(dock.id()).modifiedAt, modified);

    // The dock deleted while the alert was open: nothing is written.
    registry.removeDock(dock.id());
    // An answer is queued, so the rename really is confirmed. The registry must stay empty, as
    // storing the old record under its new name would bring the deleted dock back.
    dialogs.alertAnswers.push_back("Gone");
    choose(menu, {"Rename…"});
    EXPECT_TRUE(registry.docks->empty());
}

TEST_F(DockBarMenusTest, AddAppAddsEachChosenApplicationInTheChosenOrder) {
    const auto dock = addDock({.items = {appItem("Mail")}});
    auto& dialogs = mac.dialogs();
    const DockMenu menu = view(dock.id())->dockContextMenu();
    // Even a cancelled panel is recorded, so its settings can be checked below without adding an
    // item.
    choose(menu, {"Add App…"}); // cancelled
    EXPECT_EQ(stored(dock.id()).items.size(), 1u);
    ASSERT_EQ(dialogs.openPanels.size(), 1u);
    const OpenPanelRequest& request = dialogs.openPanels[0];
    EXPECT_EQ(request.title, "Add App to Dock");
    EXPECT_EQ(request.prompt, "Add");
    EXPECT_EQ(request.allowedTypes, std::vector<ChoosableFileType>{ChoosableFileType::application});
    EXPECT_TRUE(request.allowsMultipleSelection);
    EXPECT_FALSE(request.canChooseDirectories);
    EXPECT_EQ(request.startFolder, OpenPanelRequest::StartFolder::applications);
    EXPECT_EQ(mac.shellHost().events, std::vector<std::string>{"activate"});

    // Chosen applications are real bundles: a chosen path that is gone adds nothing.
    const auto bundle = [&](const std::string& name) {
        const auto path = mac.dataFolder() / (name + ".app");
        std::filesystem::create_directories(path);
        return Url::fileUrl(path, true);
    };
    // Notes is chosen twice on purpose: the dock goes from one item to four, in the order chosen,
    // with the repeat kept as an item of its own.
    dialogs.openPanelAnswers.push_back(std::vector<Url>{bundle("Notes"), bundle("Maps"), bundle("Notes")});
    choose(menu, {"Add App…"});
    const auto& items = stored(dock.id()).items;
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[1].kind.tag(), DockItem::Kind::Tag::app);
    EXPECT_EQ(kinds(dock.id()), (std::vector<std::string>{"Mail", "Notes", "Maps", "Notes"}));
}

class DockBarIconMenusTest : public DockBarMenusTest {
protected:
    // Encodes a small image as a real PNG, since the chosen file goes through the same checks as a
    // user's picture. Returns the path so that tests can compare the stored bytes with the file.
    std::filesystem::path writeIcon(const std::string& name) {
        const auto path = mac.dataFolder() / name;
        const Bytes png = *mac.images().pngData(SimImages::solid(6, 6, 0x00ff00ff));
        writeFileAtomically(path, std::string(png.begin(), png.end()));
        return path;
    }
};

TEST_F(DockBarIconMenusTest, ReplaceIconGoesToTheApplicationsOverrideOrIntoTheItem) {
    const DockItem mail = appItem("Mail");
    const DockItem plain = appItem("Plain"); // its bundle declares no identifier
    const auto dock = addDock({.items = {mail, plain}});
    // Holds the very same item, id included, so an edit that went by item id across all docks
    // would change this one as well.
    const auto other = addDock({.items = {plain}});
    const auto icon = writeIcon("icon.png");
    auto& dialogs = mac.dialogs();

    dialogs.openPanelAnswers.push_back(std::vector<Url>{Url::fileUrl(icon)});
    choose(view(dock.id())->itemContextMenu(mail.id().uuidString()), {"Replace Icon…"});
    // Lets the work that the choice left on the loop finish before the results are read.
    mac.loop().runPending();
    EXPECT_TRUE(AppIconOverrideStore::shared().hasOverride("com.example.mail"));
    // Mail declares an identifier, so its icon goes to the shared override store and the item's
    // own bytes stay empty. Plain has none, so below the bytes go into its item.
    EXPECT_FALSE(stored(dock.id()).items[0].customIconData);
    EXPECT_EQ(dialogs.openPanels[0].title, "Choose Replacement Icon");
    EXPECT_EQ(dialogs.openPanels[0].prompt, "Use Icon");
    EXPECT_FALSE(dialogs.openPanels[0].allowsMultipleSelection);
    EXPECT_EQ(dialogs.openPanels[0].allowedTypes.size(), 4u);

    dialogs.openPanelAnswers.push_back(std::vector<Url>{Url::fileUrl(icon)});
    choose(view(dock.id())->itemContextMenu(plain.id().uuidString()), {"Replace Icon…"});
    mac.loop().runPending();
    const std::string bytes = readFile(icon);
    // The item keeps the file's bytes exactly as they are, not an image encoded again.
    EXPECT_EQ(stored(dock.id()).items[1].customIconData, Bytes(bytes.begin(), bytes.end()));
    EXPECT_FALSE(stored(other.id()).items[0].customIconData); // the other dock keeps its own icon

    // A file that cannot be read, or a cancelled panel, changes nothing.
    const auto before = stored(dock.id()).items;
    dialogs.openPanelAnswers.push_back(std::vector<Url>{Url::fileUrl(mac.dataFolder() / "missing.png")});
    choose(view(dock.id())->itemContextMenu(plain.id().uuidString()), {"Replace Icon…"});
    mac.loop().runPending();
    // No answer is queued for this second choice, which makes it the cancelled panel.
    choose(view(dock.id())->itemContextMenu(plain.id().uuidString()), {"Replace Icon…"});
    mac.loop().runPending();
    EXPECT_EQ(stored(dock.id()).items, before);
    EXPECT_TRUE(dialogs.shownAlerts.empty());

    // An image that would make the dock too large to save is refused, and the user is told.
    const auto huge = mac.dataFolder() / "huge.png";
    std::string hugeBytes = readFile(icon); // an image with bytes trailing it, as a file may have
    // Base64 turns three bytes into four characters, so one byte over three quarters of the limit
    // no longer fits. With a limit of 400, for example, 301 bytes become 404 characters. The image
    // itself stays small, which keeps the pixel limit out of this case.
    hugeBytes.resize(RecordFileStore::maxRecordFileSize / 4 * 3 + 1, 'x');
    writeFileAtomically(huge, hugeBytes);
    dialogs.openPanelAnswers.push_back(std::vector<Url>{Url::fileUrl(huge)});
    choose(view(dock.id())->itemContextMenu(plain.id().uuidString()), {"Replace Icon…"});
    mac.loop().runPending();
    EXPECT_EQ(stored(dock.id()).items, before);
    EXPECT_EQ(dialogs.shownAlerts, std::vector{CustomIconChoice::tooLargeAlert(
                                       Url::fileUrl(huge), CustomIconChoice::Refusal::dockTooLarge)});
}

// A file of a few kilobytes can name more pixels than thousands of icons take: it is refused by
// its header, for an application's override as for an item's own icon, and the user is told.
TEST_F(DockBarIconMenusTest, ReplaceIconRefusesAnImageOfMorePixelsThanAnIconMayHave) {
    const DockItem mail = appItem("Mail");
    const DockItem plain = appItem("Plain");
    const auto dock = addDock({.items = {mail, plain}});
    const auto write = [&](const std::string& name, int width, int height) {
        const auto path = mac.dataFolder() / name;
        const Bytes png = SimImages::blankPng(width, height);
        writeFileAtomically(path, std::string(png.begin(), png.end()));
        return Url::fileUrl(path);
    };
    // That is 400,000,000 pixels against the 16,777,216 allowed, almost 24 times too many,
    // although the file stays small.
    const Url huge = write("huge.png", 20000, 20000);
    auto& dialogs = mac.dialogs();
    // Mail takes the route to the override store and Plain the route into the item, so both must
    // refuse the image. The loop variable hides the item() helper within this loop.
    for (const DockItem& item : {mail, plain}) {
        dialogs.openPanelAnswers.push_back(std::vector<Url>{huge});
        choose(view(dock.id())->itemContextMenu(item.id().uuidString()), {"Replace Icon…"});
        mac.loop().runPending();
    }
    EXPECT_FALSE(AppIconOverrideStore::shared().hasOverride("com.example.mail"));
    // Compares the whole items, so neither may have gained icon bytes.
    EXPECT_EQ(stored(dock.id()).items, (std::vector{mail, plain}));
    const MessageAlert told = CustomIconChoice::tooLargeAlert(huge, CustomIconChoice::Refusal::tooManyPixels);
    EXPECT_EQ(dialogs.shownAlerts, (std::vector{told, told}));
    EXPECT_EQ(told.informativeText, "An icon may have at most the pixels of a 4096 × 4096 image, and this "
                                    "image has more. Choose a smaller image.");
    EXPECT_TRUE(mac.log().contains("Refused the icon huge.png: its 20000 × 20000 pixels are more than an "
                                   "icon may have.",
                                   "dock"));

    // At the bound the item takes it, read from the header alone.
    const Url largest = write("largest.png", 4096, 4096);
    dialogs.openPanelAnswers.push_back(std::vector<Url>{largest});
    choose(view(dock.id())->itemContextMenu(plain.id().uuidString()), {"Replace Icon…"});
    mac.loop().runPending();
    EXPECT_TRUE(stored(dock.id()).items[1].customIconData);
    EXPECT_EQ(dialogs.shownAlerts.size(), 2u);
}

TEST_F(DockBarIconMenusTest, ResetIconRemovesTheOverrideAndTheItemsBytes) {
    // The item carries its own bytes and the application also has an override. One reset must
    // clear both, or the icon left over would still replace the application's own.
    const DockItem mail(DockItem::Kind::app(appURL("Mail")), std::nullopt, Bytes{1, 2, 3});
    const auto dock = addDock({.items = {mail}});
    ASSERT_TRUE(
        AppIconOverrideStore::shared().setIcon(SimImages::solid(4, 4, 0xff0000ff), "com.example.mail"));
    choose(view(dock.id())->itemContextMenu(mail.id().uuidString()), {"Reset Icon"});
    EXPECT_FALSE(AppIconOverrideStore::shared().hasOverride("com.example.mail"));
    EXPECT_FALSE(stored(dock.id()).items[0].customIconData);
    // With both sources gone there is nothing left to reset, so the entry disappears from a newly
    // built menu.
    EXPECT_EQ(view(dock.id())->itemContextMenu(mail.id().uuidString()).find({"Reset Icon"}), nullptr);
}

} // namespace
