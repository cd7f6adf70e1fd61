/*
 * Drives a dock's editor on a simulated Mac and checks how edits travel from its working copy to
 * the stored record. An edit changes the draft at once and schedules a save; the tests move the
 * simulated clock past 0.15 seconds to let that save run, or call save() to write immediately.
 * Changes made through the registry come back to the editor, which takes them whole or merges them
 * with edits still waiting. Later tests cover the normalising of saved fields, the contents list
 * and the choice of icons, and the last one calls the merge function directly.
 */
#include "Foundation/FileIO.hpp"
#include "SettingsFixture.hpp"
#include "Views/CustomIconChoice.hpp"
#include "Views/Settings/DockDraftMerge.hpp"
#include "Views/Settings/DocksSettingsView.hpp"

#include <fstream>

using namespace korvane;

namespace {

class DockEditorViewTest : public SettingsFixture {
protected:
    // Declared before id and counter because their initialisers use it: members are built in
    // declaration order, so the page must exist when id's lambda adds a dock.
    DocksSettingsView page{registry, mac.scheduler(), icons, mac.dialogs()};
    // Adding a dock also selects it, so the new dock's identifier can be read back from the
    // selection and its editor is open when a test starts.
    Uuid id = [this] {
        page.addDock();
        return *page.selectedDockID();
    }();
    int saves = 0;
    // Counts every notification from the registry's list, not just saves by the editor, so a
    // changeElsewhere() call may raise the number too. Tests that check saves make their changes
    // through the editor.
    Cancellable counter = registry.docks.sink([this](const auto&) { ++saves; });

    // Runs after the member initialisers, so a call made while subscribing is dropped and each
    // test counts from 0.
    DockEditorViewTest() { saves = 0; }
    // Needs a selected dock that still exists, since the pointer is dereferenced unchecked. Ask
    // again after the selection changes: adding another dock puts a different editor here.
    DockEditorView& editor() { return *page.editor(); }
    void rename(const std::string& name) {
        editor().edit([&](DockConfiguration& d) { d.name = name; });
    }
    // A change made to the dock outside the editor (a drop on the bar, a dragged panel).
    void changeElsewhere(const std::function<void(DockConfiguration&)>& change) {
        // Starts from the record as stored, not from the editor's draft, so the update carries no
        // unsaved edits with it.
        DockConfiguration copy = stored(id);
        change(copy);
        registry.updateDock(copy);
    }
};

} // namespace

// Each keystroke restarts the delay. The four edits fall at 0, 0.1, 0.2 and 0.3 seconds and the
// loop leaves the clock at 0.4, so the save is due at 0.45.
TEST_F(DockEditorViewTest, TypingSavesOnceAfterTheLastKeystroke) {
    for (const char* name : {"W", "Wo", "Wor", "Work"}) {
        rename(name);
        mac.loop().advance(0.1);
    }
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(editor().hasPendingSave());
    // This brings the clock to 0.449, just short of the due time; the next step reaches 0.451 and
    // passes it. The two small steps pin the delay to 0.15 seconds within about a millisecond.
    mac.loop().advance(0.049);
    EXPECT_EQ(saves, 0);
    mac.loop().advance(0.002);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(stored(id).name, "Work");
    EXPECT_EQ(reloaded(id).name, "Work");
    // The echo of the save starts nothing more.
    mac.loop().advance(1);
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(editor().hasPendingSave());
}

// An explicit save writes without the clock moving. The second that passes afterwards is far
// longer than the 0.15 second delay, so a scheduled save left behind would raise the count to 2.
TEST_F(DockEditorViewTest, ApplySavesAtOnceAndDropsThePendingSave) {
    rename("Now");
    editor().save();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(stored(id).name, "Now");
    mac.loop().advance(1);
    EXPECT_EQ(saves, 1);
}

// The second flip brings the draft back to what is stored, yet a save still takes place and moves
// modifiedAt forward. It is due 0.15 seconds after the first flip; had the flip at 0.1 restarted
// the delay, nothing would be saved before 0.25.
TEST_F(DockEditorViewTest, ASwitchFlippedBackStillSavesOnceAfterTheFirstChange) {
    const Date before = stored(id).modifiedAt;
    editor().edit([](DockConfiguration& d) { d.showOnAllSpaces = false; });
    mac.loop().advance(0.1);
    editor().edit([](DockConfiguration& d) { d.showOnAllSpaces = true; });
    mac.loop().advance(0.05);
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(stored(id).showOnAllSpaces);
    EXPECT_GT(stored(id).modifiedAt.timeIntervalSince1970(), before.timeIntervalSince1970());
    mac.loop().advance(1);
    EXPECT_EQ(saves, 1);
}

// With no edit waiting, the outside record replaces the draft entirely. Taking it over must not
// count as an edit, or the editor would schedule a save of what it has just been given.
TEST_F(DockEditorViewTest, AChangeElsewhereReplacesAnUneditedWorkingCopy) {
    changeElsewhere([](DockConfiguration& d) {
        d.isFloating = true;
        d.floatingAnchor = NormalizedPoint{0.2, 0.7};
    });
    EXPECT_TRUE(editor().draft().isFloating);
    EXPECT_EQ(editor().draft().floatingAnchor, (NormalizedPoint{0.2, 0.7}));
    EXPECT_EQ(editor().draft(), stored(id));
    EXPECT_FALSE(editor().hasPendingSave());
}

// With edits waiting, the outside change is merged into the draft instead of replacing it. The
// name and the separator come from the editor and the app from outside, and the saved record must
// hold all three.
TEST_F(DockEditorViewTest, EditsInFlightSurviveAChangeElsewhere) {
    rename("Edited");
    editor().addSeparator();
    const DockItem dropped(DockItem::Kind::app(Url::fileUrl("/Applications/Mail.app", true)), std::nullopt,
                           std::nullopt);
    changeElsewhere([&](DockConfiguration& d) { d.items.insert(d.items.begin(), dropped); });
    EXPECT_EQ(editor().draft().name, "Edited");
    // The size is asserted, not just expected, because the lines below index into the saved list.
    ASSERT_EQ(editor().draft().items.size(), 2u);
    mac.loop().advance(0.15);
    const DockConfiguration saved = reloaded(id);
    EXPECT_EQ(saved.name, "Edited");
    ASSERT_EQ(saved.items.size(), 2u);
    // The app was inserted at the front of a stored list that did not yet hold the separator. The
    // merge keeps it there and puts the editor's own item after it.
    EXPECT_EQ(saved.items[0], dropped);
    EXPECT_TRUE(saved.items[1].isSeparator());
}

// Replacing the editor does not cancel its scheduled save. When that save runs it has to be merged
// with the record as it is then, because the dock may have changed since the editor went away.
TEST_F(DockEditorViewTest, APendingSaveOfALeftEditorLandsOnTheCurrentRecord) {
    rename("Left behind");
    page.addDock(); // another dock's editor replaces this one
    ASSERT_NE(page.editor()->dockID(), id);
    const DockItem dropped(DockItem::Kind::url(*Url::parse("https://example.com")), std::nullopt,
                           std::nullopt);
    // This drop comes after the editor was replaced, so the abandoned draft may lack it. Writing
    // that draft as it stood would save the name but lose the dropped item.
    changeElsewhere([&](DockConfiguration& d) { d.items.push_back(dropped); });
    mac.loop().advance(0.15);
    const DockConfiguration saved = reloaded(id);
    EXPECT_EQ(saved.name, "Left behind");
    EXPECT_EQ(saved.items, std::vector<DockItem>{dropped});
}

// The save was scheduled before the removal and its time passes during the advance. It must find
// no record to update; writing the draft regardless would bring back both the registry entry and
// the file.
TEST_F(DockEditorViewTest, ADockRemovedWhileItsSaveIsPendingStaysRemoved) {
    rename("Gone");
    page.removeSelected();
    mac.loop().advance(1);
    EXPECT_TRUE(registry.docks->empty());
    EXPECT_FALSE(fileExists("docks", id));
}

// A floating dock keeps its orientation and needs an anchor, so a missing one becomes the centre,
// 0.5 by 0.5. A pinned dock loses its anchor and takes its orientation from the edge: vertical on
// the left and right, horizontal on the top.
TEST_F(DockEditorViewTest, EverySaveNormalisesPlacementAndTheFixedStyleFields) {
    struct Case {
        bool floating;
        std::optional<NormalizedPoint> anchor;
        DockEdge edge;
        Orientation orientation;
        std::optional<NormalizedPoint> savedAnchor;
        Orientation savedOrientation;
    };
    const NormalizedPoint corner{0.1, 0.9};
    for (const auto& c : std::vector<Case>{
             {true, std::nullopt, DockEdge::left, Orientation::horizontal, NormalizedPoint{0.5, 0.5},
              Orientation::horizontal},
             {true, corner, DockEdge::bottom, Orientation::vertical, corner, Orientation::vertical},
             {false, corner, DockEdge::left, Orientation::horizontal, std::nullopt, Orientation::vertical},
             {false, std::nullopt, DockEdge::right, Orientation::horizontal, std::nullopt,
              Orientation::vertical},
             {false, std::nullopt, DockEdge::top, Orientation::vertical, std::nullopt,
              Orientation::horizontal},
         }) {
        DockConfiguration d({});
        d.isFloating = c.floating;
        d.floatingAnchor = c.anchor;
        d.dockEdge = c.edge;
        d.orientation = c.orientation;
        // These three values differ from what normalized() must return, so the checks below show
        // that they are reset and not merely left at a default.
        d.style.scale = 3;
        d.style.showLabels = DockStyle::LabelMode::always;
        d.behavior.collapseMode = DockBehavior::CollapseMode::collapsed;
        const DockConfiguration n = DockEditorView::normalized(d);
        EXPECT_EQ(n.floatingAnchor, c.savedAnchor);
        EXPECT_EQ(n.orientation, c.savedOrientation);
        EXPECT_EQ(n.style.scale, 1.0);
        EXPECT_EQ(n.style.showLabels, DockStyle::LabelMode::hover);
        EXPECT_EQ(n.behavior.collapseMode, DockBehavior::CollapseMode::off);
    }
}

// For the rounded shape the radius is worked out from the icon size and the running indicators,
// and the stored one is ignored. At size 44 it is 18 with indicators and 16 without; 43.5 also
// gives 18, and 128 gives 41.
TEST_F(DockEditorViewTest, ARoundedChromeSavesTheRadiusOfTheSystemDock) {
    struct Case {
        DockChromeShape shape;
        double iconSize;
        bool indicators;
        double radius;
    };
    for (const auto& c : std::vector<Case>{
             {DockChromeShape::rounded, 44, true, 18},
             {DockChromeShape::rounded, 44, false, 16},
             {DockChromeShape::rounded, 43.5, true, 18},
             {DockChromeShape::rounded, 128, true, 41},
             {DockChromeShape::capsule, 44, true, 7},
             {DockChromeShape::square, 44, true, 7},
             {DockChromeShape::custom, 44, true, 7},
         }) {
        DockConfiguration d({});
        d.style.shape = c.shape;
        d.style.iconSize = c.iconSize;
        d.style.showRunningIndicator = c.indicators;
        // No rounded case expects 7, so a rounded dock that kept its old radius would fail. The
        // capsule, square and custom cases expect exactly 7, which shows that their radius is left
        // alone.
        d.style.cornerRadius = 7;
        EXPECT_EQ(DockEditorView::normalized(d).style.cornerRadius, c.radius)
            << c.shape.rawValue() << c.iconSize;
    }
}

TEST_F(DockEditorViewTest, APinnedDockFollowsItsEdgeAndAFloatingOneKeepsItsOrientation) {
    editor().setDockEdge(DockEdge::left);
    EXPECT_EQ(editor().draft().orientation, Orientation::vertical);
    editor().setDockEdge(DockEdge::top);
    EXPECT_EQ(editor().draft().orientation, Orientation::horizontal);
    editor().edit([](DockConfiguration& d) {
        d.isFloating = true;
        d.orientation = Orientation::vertical;
    });
    // The bottom edge would make a pinned dock horizontal, as the top edge did above. The dock now
    // floats, so the vertical orientation chosen in the edit has to stay.
    editor().setDockEdge(DockEdge::bottom);
    EXPECT_EQ(editor().draft().orientation, Orientation::vertical);
}

TEST_F(DockEditorViewTest, ContentsAreAppendedRemovedAndChangedInTheWorkingCopy) {
    const Url mail = Url::fileUrl("/Applications/Mail.app", true);
    const Url notes = Url::fileUrl("/Applications/Notes.app", true);
    editor().addApps({mail, notes, mail});
    editor().addFolder();
    editor().addWidget(DockWidget::shelf());
    editor().addSeparator();
    const auto& items = editor().draft().items;
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(*items[0].kind.target(), mail);
    EXPECT_EQ(*items[2].kind.target(), mail); // duplicates are allowed
    EXPECT_EQ(*items[3].kind.stackName(), "Folder");
    EXPECT_EQ(items[4].widget(), DockWidget::shelf());
    EXPECT_TRUE(items[5].isSeparator());

    // The copy carries the item's identity with it, which is how changeItem() can tell which entry
    // of the working copy to replace.
    DockItem renamed = items[1];
    renamed.displayName = "Jottings";
    editor().changeItem(renamed);
    // Two entries point at Mail, and removal goes by identifier, so one of them stays. That leaves
    // 5 of the 6 items, with the renamed Notes entry moved up to the front.
    editor().removeItem(items[0].id());
    EXPECT_EQ(editor().draft().items.size(), 5u);
    EXPECT_EQ(editor().draft().items[0].label(), "Jottings");
    mac.loop().advance(0.15);
    // Six editing calls were made without the clock moving, and they end in a single save.
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(reloaded(id).items.size(), 5u);
}

// An application's entry installed anew (its icon replaced) changes no record: the editor's rows
// take its new icon all the same, as the docks do, and so do icons that arrive after being read.
TEST_F(DockEditorViewTest, TheRowsResolveTheirIconsAgainWhenEntriesChangeOrIconsArrive) {
    int iconChanges = 0;
    const auto watching = editor().observeIcons([&] { ++iconChanges; });
    mac.workspace().changeApplicationEntries();
    EXPECT_EQ(iconChanges, 1);
    mac.images().arrive();
    EXPECT_EQ(iconChanges, 2);
}

TEST_F(DockEditorViewTest, AReplacementIconGoesToTheStoreOrIntoTheItem) {
    const Url known = Url::fileUrl("/Applications/Mail.app", true);
    const Url unknown = Url::fileUrl("/Applications/Homemade.app", true);
    // Knowing the bundle identifier decides where an icon goes. Mail has one, so its icon is kept
    // in the store as an override under that identifier; the other app has none, so its icon bytes
    // go into the dock item itself.
    mac.workspace().bundles[known] = "com.example.Mail";
    editor().addApps({known, unknown});
    editor().save();
    // A copy taken before icons are replaced. Later calls pass items[1] without the icon it has
    // gained since, and the matching item of the draft must still be found.
    const auto items = editor().draft().items;

    const auto png = *mac.images().pngData(SimImages::solid(2, 2, 0xFF0000FF));
    const auto file = data / "icon.png";
    writeFileAtomically(file, std::string(png.begin(), png.end()));
    const auto before = *icons.revision;
    int iconChanges = 0;
    const auto watching = editor().observeIcons([&] { ++iconChanges; });
    editor().replaceIcon(items[0], Url::fileUrl(file));
    // The outcome of replaceIcon() is checked after the loop has run its pending work, so this
    // call has to come between the request and the expectations.
    mac.loop().runPending();
    EXPECT_EQ(*icons.revision, before + 1);
    EXPECT_EQ(iconChanges, 1) << "the rows draw the new icon though the record is unchanged";
    EXPECT_TRUE(icons.hasOverride("com.example.Mail"));
    EXPECT_EQ(editor().draft().items, items); // the record is not changed

    // Bytes are kept as read, an image or not (the item then shows its usual icon).
    const auto notAnImage = data / "icon.jpg";
    writeFileAtomically(notAnImage, "not an image");
    editor().replaceIcon(items[1], Url::fileUrl(notAnImage));
    mac.loop().runPending();
    EXPECT_EQ(editor().draft().items[1].customIconData,
              Bytes({'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}));
    const auto other = *mac.images().pngData(SimImages::solid(3, 3, 0x00FF00FF));
    const std::string kept(other.begin(), other.end());
    writeFileAtomically(data / "other.png", kept);
    editor().replaceIcon(items[1], Url::fileUrl(data / "other.png"));
    mac.loop().runPending();
    EXPECT_EQ(editor().draft().items[1].customIconData, Bytes(kept.begin(), kept.end()));

    // A file that cannot be read leaves the earlier icon in place and shows no alert, unlike the
    // refusals further down.
    editor().replaceIcon(items[1], Url::fileUrl(data / "missing.png"));
    mac.loop().runPending();
    EXPECT_EQ(editor().draft().items[1].customIconData, Bytes(kept.begin(), kept.end()));
    EXPECT_TRUE(mac.dialogs().shownAlerts.empty());

    // Bytes whose Base64 text alone passes what a dock's file holds: the dock could never be saved
    // again, so the image is refused where it is chosen, and the user is told.
    const auto huge = data / "huge.png";
    std::string hugeBytes(png.begin(), png.end()); // an image with bytes trailing it, as a file may have
    // Base64 turns every 3 bytes, or a last part of them, into 4 characters. With a limit of 12,
    // 12 / 4 * 3 + 1 gives 10 bytes, which encode to 16 characters; the extra byte is what carries
    // the text past the limit.
    hugeBytes.resize(RecordFileStore::maxRecordFileSize / 4 * 3 + 1, 'x');
    writeFileAtomically(huge, hugeBytes);
    editor().replaceIcon(items[1], Url::fileUrl(huge));
    mac.loop().runPending();
    EXPECT_EQ(editor().draft().items[1].customIconData, Bytes(kept.begin(), kept.end()));
    const MessageAlert told =
        CustomIconChoice::tooLargeAlert(Url::fileUrl(huge), CustomIconChoice::Refusal::dockTooLarge);
    EXPECT_EQ(mac.dialogs().shownAlerts, std::vector{told});
    EXPECT_EQ(told.messageText, "The icon “huge.png” is too large");

    // A small file of more pixels than an icon may have is refused by its header, for the
    // application's override and for the item alike.
    const Bytes manyPixels = SimImages::blankPng(4097, 4096);
    const auto vast = data / "vast.png";
    writeFileAtomically(vast, std::string(manyPixels.begin(), manyPixels.end()));
    const auto revision = *icons.revision;
    editor().replaceIcon(items[0], Url::fileUrl(vast));
    mac.loop().runPending();
    editor().replaceIcon(items[1], Url::fileUrl(vast));
    mac.loop().runPending();
    // An unchanged revision shows that Mail's override was not replaced. Each of the two attempts
    // raises its own alert, so the list checked at the end holds the same refusal twice.
    EXPECT_EQ(*icons.revision, revision);
    EXPECT_EQ(editor().draft().items[1].customIconData, Bytes(kept.begin(), kept.end()));
    const MessageAlert refused =
        CustomIconChoice::tooLargeAlert(Url::fileUrl(vast), CustomIconChoice::Refusal::tooManyPixels);
    EXPECT_EQ(mac.dialogs().shownAlerts, (std::vector{told, refused, refused}));
}

TEST_F(DockEditorViewTest, TheChoosersAddTheChosenAppsAndIconAndCancellingChangesNothing) {
    const Url mail = Url::fileUrl("/Applications/Mail.app", true);
    const Url notes = Url::fileUrl("/Applications/Notes.app", true);
    auto& dialogs = mac.dialogs();
    // Answers are used up in order, one per panel. An empty optional stands for a cancelled panel,
    // so the first addApp() adds nothing and the second adds both apps.
    dialogs.openPanelAnswers = {std::nullopt, std::vector<Url>{mail, notes}};
    editor().addApp();
    EXPECT_TRUE(editor().draft().items.empty());
    editor().addApp();
    ASSERT_EQ(editor().draft().items.size(), 2u);
    EXPECT_EQ(*editor().draft().items[1].kind.target(), notes);
    ASSERT_EQ(dialogs.openPanels.size(), 2u);
    EXPECT_EQ(dialogs.openPanels[0].title, "Add App to Dock");
    EXPECT_EQ(dialogs.openPanels[0].prompt, "Add");
    EXPECT_TRUE(dialogs.openPanels[0].allowsMultipleSelection);
    EXPECT_EQ(dialogs.openPanels[0].startFolder, OpenPanelRequest::StartFolder::applications);

    // No bundle identifier is set up for Mail in this test, so the chosen icon is expected in the
    // item's customIconData and not in the store.
    const DockItem homemade = editor().draft().items[0];
    const auto icon = data / "icon.png";
    const auto png = *mac.images().pngData(SimImages::solid(2, 2, 0xFF0000FF));
    writeFileAtomically(icon, std::string(png.begin(), png.end()));
    // A cancelled panel and one that returns an empty list must both leave the item without an
    // icon. The third answer names a file and sets it.
    dialogs.openPanelAnswers = {std::nullopt, std::vector<Url>{}, std::vector<Url>{Url::fileUrl(icon)}};
    editor().replaceIcon(homemade);
    mac.loop().runPending();
    editor().replaceIcon(homemade);
    mac.loop().runPending();
    EXPECT_FALSE(editor().draft().items[0].customIconData);
    editor().replaceIcon(homemade);
    mac.loop().runPending();
    EXPECT_TRUE(editor().draft().items[0].customIconData);
    // Two panels for apps and three for icons make five, so index 2 is the first icon panel.
    ASSERT_EQ(dialogs.openPanels.size(), 5u);
    EXPECT_EQ(dialogs.openPanels[2].title, "Choose Replacement Icon");
    EXPECT_EQ(dialogs.openPanels[2].prompt, "Use Icon");
    EXPECT_FALSE(dialogs.openPanels[2].allowsMultipleSelection);
}

// A three-way merge: base is the common start, edited is the editor's side and current is the
// record as it stands. A field the editor changed wins, and a field it left alone keeps the
// current value.
TEST(DockDraftMerge, TakesTheEditorsFieldsAndItemsOverTheCurrentRecord) {
    SimulatedMac mac;
    const DockItem a(DockItem::Kind::separator(), std::nullopt, std::nullopt);
    const DockItem b(DockItem::Kind::stack("B"), std::nullopt, std::nullopt);
    const DockItem c(DockItem::Kind::stack("C"), std::nullopt, std::nullopt);
    const DockItem added(DockItem::Kind::stack("New"), std::nullopt, std::nullopt);
    DockConfiguration base({.name = "Base", .items = {a, b, c}});

    DockConfiguration edited = base;
    edited.name = "Edited";
    edited.style.iconSize = 64;
    edited.items = {a, b, added}; // removed c, added one
    edited.items[1].displayName = "B renamed";

    DockConfiguration current = base;
    current.behavior.autoHide = true; // the bar's menu
    // The editor changed iconSize and this side changes magnification. Both belong to style, so
    // the merge has to go through the style field by field instead of taking one side's style
    // whole.
    current.style.magnification = 1.5;
    const DockItem dropped(DockItem::Kind::stack("Dropped"), std::nullopt, std::nullopt);
    current.items = {dropped, b, c}; // a removed from the bar, one dropped in front

    // Removals on either side hold: a is gone from current and c from edited. The dropped item
    // stays in front, b takes the editor's new name and the added item comes last, giving dropped,
    // b, added.
    const DockConfiguration merged = DockDraftMerge::rebase(base, edited, current);
    EXPECT_EQ(merged.name, "Edited");
    EXPECT_EQ(merged.style.iconSize, 64);
    EXPECT_EQ(merged.style.magnification, 1.5);
    EXPECT_TRUE(merged.behavior.autoHide);
    ASSERT_EQ(merged.items.size(), 3u);
    EXPECT_EQ(merged.items[0], dropped);
    EXPECT_EQ(merged.items[1].displayName, "B renamed");
    EXPECT_EQ(merged.items[2], added);
}
