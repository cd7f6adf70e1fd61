/*
 * Checks the popover that shows the children of a dock stack: the sizes of its grid, and how
 * drops, renames and child actions turn into a changed stack item. Most tests build a popover with
 * no dock behind it; its callback appends each changed item to a list in the fixture, so the
 * length of that list tells whether a change was handed up. Dropped files load asynchronously, so
 * a test has to complete the providers and then run the main loop before it looks for the result.
 * The last test takes its popover from a dock's view instead, and there the changes end up in the
 * registry.
 */
#include "DockPanelFixture.hpp"
#include "SimItemProvider.hpp"
#include "Views/DockPanelPresentation.hpp"
#include "Views/DorezOrozView.hpp"
#include "Views/FolderPopoverView.hpp"

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::testing;

namespace {

using Providers = std::vector<std::shared_ptr<ItemProvider>>;

DockItem child(DockItem::Kind kind) {
    return DockItem(std::move(kind), std::nullopt, std::nullopt);
}

DockItem stackOf(std::vector<DockItem> children, std::string name = "Tools") {
    return DockItem(DockItem::Kind::stack(std::move(name)), std::nullopt, std::nullopt, 0,
                    std::move(children));
}

class FolderPopoverViewTest : public DockPanelFixture {
protected:
    // A popover that records its updates, with no dock behind it.
    FolderPopoverView detached(DockItem stack, double iconSize = 44) {
        DockStyle style = DockStyle::defaultStyle();
        style.iconSize = iconSize;
        // The callback captures the fixture, so the popover may be returned and moved about while
        // its updates still land in the same list. Nothing feeds an update back into the popover:
        // a test that wants a second change on top of the first must set item itself.
        return FolderPopoverView(std::move(stack), style,
                                 [this](const DockItem& item) { updates.push_back(item); });
    }
    std::shared_ptr<DorezOrozView> view(const DockConfiguration& dock) { return barView(dock); }

    // Holds whole stack items in the order they were handed up. A popover taken from a dock view
    // writes to the registry instead and leaves this list empty.
    std::vector<DockItem> updates;
};

TEST_F(FolderPopoverViewTest, TheGridIsSizedFromTheDocksIconSize) {
    // The numbers fit a cell of 0.85 times the icon size rounded to a whole point, and never under
    // 36: 44 gives 37.4, 32 would give 27.2 and so becomes 36, and 44.5 counts as 45 and gives
    // 38.25. A column is the cell plus 8, and the popover is four columns, three gaps of 8 and 20
    // more: 4 × 45.4 + 24 + 20 = 225.6.
    const struct {
        double iconSize, cellSize, columnWidth, popoverWidth;
    } cases[] = {{44, 37.4, 45.4, 225.6}, {32, 36, 44, 220}, {44.5, 38.25, 46.25, 229}};
    for (const auto& c : cases) {
        const auto popover = detached(stackOf({}), c.iconSize);
        EXPECT_DOUBLE_EQ(popover.cellSize(), c.cellSize) << c.iconSize;
        EXPECT_EQ(popover.columns(), (FolderPopoverView::Columns{4, c.columnWidth, 8})) << c.iconSize;
        EXPECT_DOUBLE_EQ(popover.popoverWidth(), c.popoverWidth) << c.iconSize;
    }
    auto empty = detached(stackOf({}));
    EXPECT_TRUE(empty.emptyState());
    EXPECT_EQ(empty.header().count, "0");
    // There is no ring at all until a drag is over the popover; after that it is the theme's
    // accent with its own alpha scaled by 0.85, so an accent that is already translucent stays so.
    EXPECT_EQ(empty.dropRingColor(), std::nullopt);
    empty.isDropTargeted = true;
    ASSERT_TRUE(empty.dropRingColor());
    EXPECT_DOUBLE_EQ(empty.dropRingColor()->alpha, empty.style.palette().accent.alpha * 0.85);
}

TEST_F(FolderPopoverViewTest, DroppedFilesBecomeChildrenOnceEach) {
    auto popover = detached(stackOf({}));
    const auto app = SimItemProvider::file(*Url::parse("file:///Applications/Example.app"));
    // The "./" makes the text differ while the path stays the same, so duplicates have to be found
    // on the resolved path and not by comparing strings.
    const auto sameApp = SimItemProvider::file(*Url::parse("file:///Applications/./Example.app"));
    const auto capitals = SimItemProvider::file(*Url::parse("file:///Applications/Loud.APP"));
    const auto folder =
        SimItemProvider::file(Bytes{'f', 'i', 'l', 'e', ':', '/', '/', '/', 'D', 'o', 'c', 's', '/'});
    const auto failing = SimItemProvider::failing("Permission denied");
    EXPECT_TRUE(popover.receive(Providers{app, sameApp, capitals, folder, failing}, mac.scheduler()));
    // Completed in another order than they were passed in. The children below follow the order of
    // completion: the folder, though fourth in the list, comes first. The failed provider must not
    // hold back the rest.
    for (const auto& provider : {failing, folder, app, sameApp, capitals}) {
        provider->complete();
    }
    EXPECT_TRUE(updates.empty()) << "applied on a later turn, once all have loaded";
    mac.loop().runPending();
    ASSERT_EQ(updates.size(), 1u);
    const auto children = updates[0].children;
    // Five providers leave three children: one failed and one named an application already there.
    // The capital extension ".APP" still makes an application and not a plain file.
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0].kind, DockItem::Kind::file(*Url::parse("file:///Docs/")));
    EXPECT_EQ(children[1].kind, DockItem::Kind::app(*Url::parse("file:///Applications/Example.app")));
    EXPECT_EQ(children[2].kind, DockItem::Kind::app(*Url::parse("file:///Applications/Loud.APP")));
    EXPECT_EQ(mac.logSink().count("Folder drop failed: Permission denied.", "dock"), 1u);

    // Dropped again later: nothing new, and the stack is still handed up.
    popover.item = updates[0];
    popover.append({*Url::parse("file:///Applications/Example.app")});
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[1].children, children);

    // A drag offering only the application type, or text, is refused.
    EXPECT_FALSE(popover.receive(
        Providers{SimItemProvider::offering(ItemProvider::applicationType, *Url::parse("file:///A.app")),
                  SimItemProvider::text("hello")},
        mac.scheduler()));
}

TEST_F(FolderPopoverViewTest, ReturnRenamesTheStackToTheTrimmedName) {
    auto popover = detached(stackOf({}, "Old"));
    popover.item.displayName = "Shown";
    popover.appear();
    // The draft starts from the stack's own name, not from the display name that covers it in the
    // label.
    EXPECT_EQ(popover.nameDraft, "Old");
    // A name of nothing but white space hands up no update, so the stack keeps the name it has.
    // The last case is a no-break space and an ideographic space, which a trim that knows only
    // ASCII would keep as a name.
    for (const char* blank : {"", "   ", "\n\t", "\u00a0\u3000"}) {
        popover.nameDraft = blank;
        popover.commitName();
    }
    EXPECT_TRUE(updates.empty());
    popover.nameDraft = "  Tools \u2028";
    popover.commitName();
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].kind, DockItem::Kind::stack("Tools"));
    EXPECT_EQ(updates[0].displayName, "Shown") << "the display name still wins in the label";
    // The name ends in a letter of several bytes in UTF-8, so the trim has to compare whole
    // characters; one working byte by byte could cut the last letter in half.
    popover.nameDraft = "Caf\u00e9 \u00e9";
    popover.commitName();
    EXPECT_EQ(updates[1].kind, DockItem::Kind::stack("Caf\u00e9 \u00e9")) << "no byte of a letter is taken";
}

TEST_F(FolderPopoverViewTest, EachChildOpensRevealsOrIsRemoved) {
    const auto link = child(DockItem::Kind::url(*Url::parse("https://example.com")));
    const auto file = child(DockItem::Kind::file(*Url::parse("file:///Docs/plan.txt")));
    const auto app = child(DockItem::Kind::app(appURL("Mail")));
    auto popover = detached(stackOf({app, link, file}));

    using Action = FolderPopoverView::CellAction;
    const auto actions = [](const DockItem& item) {
        std::vector<Action> list;
        for (const auto& entry : FolderPopoverView::menu(item)) {
            list.push_back(entry.action);
        }
        return list;
    };
    EXPECT_EQ(actions(file), (std::vector<Action>{Action::open, Action::reveal, Action::remove}));
    // A link has no place in the file system, so it offers no reveal, and below it gives no URL to
    // drag out.
    EXPECT_EQ(actions(link), (std::vector<Action>{Action::open, Action::remove}));
    EXPECT_EQ(FolderPopoverView::dragOutURL(link), std::nullopt);
    EXPECT_EQ(FolderPopoverView::dragOutURL(file), *Url::parse("file:///Docs/plan.txt"));

    popover.perform(Action::open, link);
    EXPECT_EQ(mac.workspace().openedUrls().back(), *Url::parse("https://example.com"));
    popover.perform(Action::reveal, file);
    EXPECT_EQ(mac.workspace().revealedSelections().back(),
              std::vector<Url>{*Url::parse("file:///Docs/plan.txt")});
    popover.perform(Action::remove, link);
    ASSERT_EQ(updates.size(), 1u);
    // The removed child was the middle one; the others keep their order.
    EXPECT_EQ(updates[0].children, (std::vector<DockItem>{app, file}));
}

// The dock view's popover builds every change on the stack as the registry holds it: a rename made
// in a popover value built before a drop landed keeps the dropped child, and a stack removed while
// open takes no update and closes its popover.
TEST_F(FolderPopoverViewTest, ChangesBuildOnTheStoredStackAndAStackRemovedWhileOpenIsLeftAlone) {
    const auto stack = stackOf({child(DockItem::Kind::file(*Url::parse("file:///a.txt")))});
    const auto dock = addDock({.items = {appItem("Mail"), stack}});
    // Marks the stack as the open one, which is what makes the dock view hand out a popover for
    // it.
    presentation.openFolderItemID = stack.id();
    auto popover = view(dock)->folderPopover();
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->children().size(), 1u);

    const auto provider = SimItemProvider::file(*Url::parse("file:///b.txt"));
    popover->receive(Providers{provider}, mac.scheduler());
    provider->complete();
    mac.loop().runPending();
    popover->nameDraft = "Renamed";
    popover->commitName();
    const auto& stored = this->stored(dock.id()).items[1];
    EXPECT_EQ(stored.kind, DockItem::Kind::stack("Renamed"));
    EXPECT_EQ(stored.children.size(), 2u) << "the rename keeps the child dropped after the popover was built";

    // Removed through the registry's edits and not through the popover, whose value still holds
    // the stack and can still ask for changes.
    DockItemEdits(registry, dock.id(), dock.name).removePinnedItem(stack.id());
    popover->remove(stored.children[0]);
    EXPECT_EQ(this->stored(dock.id()).items.size(), 1u) << "the removed stack is not brought back";
    // The test never clears the open item's ID itself: an ID that names no item of the dock yields
    // no popover.
    EXPECT_FALSE(view(this->stored(dock.id()))->folderPopover().has_value());
}

} // namespace
