/*
 * Checks the settings page that lists the docks, adds and removes them, and opens an editor for
 * the selected one. The page acts on the registry, and the tests compare its choices, selection
 * and placeholder with the registry's list and the files on disk. The selection is an identifier
 * that the page keeps by itself, so it can outlast the dock it names.
 */
#include "SettingsFixture.hpp"
#include "Views/Settings/DocksSettingsView.hpp"

using namespace korvane;

namespace {

class DocksSettingsViewTest : public SettingsFixture {
protected:
    DocksSettingsView page{registry, mac.scheduler(), icons, mac.dialogs()};

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& choice : page.dockChoices()) {
            out.push_back(choice.name);
        }
        return out;
    }
};

} // namespace

TEST_F(DocksSettingsViewTest, WithoutDocksThePageOffersOnlyAdding) {
    EXPECT_TRUE(page.dockChoices().empty());
    EXPECT_FALSE(page.canRemove());
    EXPECT_EQ(page.editor(), nullptr);
    EXPECT_EQ(page.placeholder(), (EmptySelectionPlaceholder{"No Docks", "dock.rectangle",
                                                             "Create your first dock to get started."}));
}

TEST_F(DocksSettingsViewTest, AddingMakesADefaultDockNamedAfterTheCountAndOpensItsEditor) {
    for (int i = 0; i < 3; ++i) {
        registry.addDock(DockConfiguration({.name = "Mine"}));
    }
    // Built after the three docks were added: a page that starts with docks present selects none
    // of them, and its placeholder asks for a choice.
    DocksSettingsView fresh{registry, mac.scheduler(), icons, mac.dialogs()};
    EXPECT_EQ(fresh.selectedDockID(), std::nullopt);
    EXPECT_EQ(fresh.placeholder()->title, "Select a Dock");
    EXPECT_EQ(fresh.placeholder()->description, "Choose a dock from the menu above to configure it.");

    fresh.addDock();
    // Refers into the registry's own list, so nothing below may add, remove or update a dock while
    // it is in use. The name's number is the count after adding, 3 + 1 = 4, while the picker index
    // counts from 0 and is 3.
    const DockConfiguration& added = registry.docks->back();
    EXPECT_EQ(added.name, "New Dock 4");
    EXPECT_EQ(added.dockEdge, DockEdge::bottom);
    EXPECT_EQ(added.orientation, Orientation::horizontal);
    EXPECT_FALSE(added.isFloating);
    EXPECT_TRUE(added.showOnAllSpaces);
    EXPECT_EQ(added.behavior, DockBehavior::defaultBehavior());
    EXPECT_EQ(added.style, DockStyle::defaultStyle());
    EXPECT_TRUE(added.items.empty());
    EXPECT_TRUE(fileExists("docks", added.id()));
    EXPECT_EQ(fresh.selectedDockID(), added.id());
    ASSERT_NE(fresh.editor(), nullptr);
    EXPECT_EQ(fresh.editor()->dockID(), added.id());
    EXPECT_EQ(fresh.pickerSelection(), 3u);
    EXPECT_TRUE(fresh.canRemove());
}

TEST_F(DocksSettingsViewTest, RemovingNeedsNoConfirmationAndNamesMayRepeat) {
    page.addDock();
    const Uuid first = *page.selectedDockID();
    page.addDock();
    EXPECT_EQ(names(), (std::vector<std::string>{"New Dock 1", "New Dock 2"}));

    page.selectDock(first);
    page.removeSelected();
    EXPECT_FALSE(fileExists("docks", first));
    EXPECT_EQ(page.selectedDockID(), std::nullopt);
    EXPECT_FALSE(page.canRemove());
    EXPECT_EQ(page.placeholder()->title, "Select a Dock");

    // One dock is left, so the count after adding is 2 again and the name \"New Dock 2\" appears
    // twice. Docks are told apart by identifier, not by name.
    page.addDock();
    EXPECT_EQ(names(), (std::vector<std::string>{"New Dock 2", "New Dock 2"}));

    page.removeSelected();
    // Removing a dock clears the selection, so the remaining one must be selected before it can be
    // removed.
    page.selectDock(registry.docks->front().id());
    page.removeSelected();
    EXPECT_EQ(page.placeholder()->title, "No Docks");
}

TEST_F(DocksSettingsViewTest, ADockRemovedElsewhereLeavesItsSelectionWithoutAnEditor) {
    page.addDock();
    const Uuid id = *page.selectedDockID();
    int announcements = 0;
    auto observer = page.observe([&] { ++announcements; });
    registry.removeDock(id);
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(page.editor(), nullptr);
    // The removal happens in the registry, not through the page, so the selection keeps the old
    // identifier. canRemove() follows that selection, while the editor and the picker index need a
    // dock that exists.
    EXPECT_EQ(page.selectedDockID(), id);
    EXPECT_EQ(page.pickerSelection(), std::nullopt);
    EXPECT_TRUE(page.canRemove());
    EXPECT_EQ(page.placeholder()->title, "No Docks");
}

TEST_F(DocksSettingsViewTest, NamesAreSavedAsTypedEvenEmptyHugeOrWithControlCharacters) {
    page.addDock();
    const Uuid id = *page.selectedDockID();
    for (const std::string& name :
         {std::string(), std::string(200'000, 'x'), std::string("tab\tline\nnul\0end\x7f\x1b[31m", 22),
          std::string("Ünïcødé ⌘ dock")}) {
        page.editor()->edit([&](DockConfiguration& d) { d.name = name; });
        page.editor()->save();
        EXPECT_EQ(stored(id).name, name);
        EXPECT_EQ(reloaded(id).name, name);
        EXPECT_EQ(page.dockChoices()[0].name, name);
    }
}
