/*
 * Covers the settings window as a whole: selecting another section in the sidebar destroys the
 * shown page with its state and builds a new one. The page sits in a variant of unique pointers,
 * so tests tell pages apart by index and reach one through pageOf. Being shown can start work,
 * such as an update check, and being left releases what the page held, such as the keyboard.
 */
#include "SettingsFixture.hpp"

namespace korvane {
namespace {

using SettingsViewTest = SettingsFixture;

// Gives null when another kind of page is shown. The view owns the page, so ask again after a
// change of section.
template <class T> T* pageOf(SettingsView& view) {
    auto* page = std::get_if<std::unique_ptr<T>>(&view.page());
    return page != nullptr ? page->get() : nullptr;
}

TEST_F(SettingsViewTest, EachSectionShowsItsOwnPageBuiltAfresh) {
    SettingsView view(environment(), SettingsView::Section::docks);
    int replaced = 0;
    auto subscription = view.observePage([&] { ++replaced; });
    ASSERT_NE(pageOf<DocksSettingsView>(view), nullptr);
    pageOf<DocksSettingsView>(view)->addDock();
    EXPECT_TRUE(pageOf<DocksSettingsView>(view)->selectedDockID());

    view.sidebar().select(SettingsView::Section::docks); // the section already shown: untouched
    EXPECT_EQ(replaced, 0);
    EXPECT_TRUE(pageOf<DocksSettingsView>(view)->selectedDockID());

    // Starts away from Docks and ends on it, so each of the six selections is a real change and
    // the count comes to 6.
    const std::vector<std::pair<SettingsView::Section, std::size_t>> pages{
        {SettingsView::Section::general, 1}, {SettingsView::Section::presets, 3},
        {SettingsView::Section::hotkeys, 4}, {SettingsView::Section::rurudeDeze, 5},
        {SettingsView::Section::updates, 6}, {SettingsView::Section::docks, 2}};
    for (const auto& [section, index] : pages) {
        view.sidebar().select(section);
        EXPECT_EQ(view.page().index(), index) << section.rawValue();
    }
    EXPECT_EQ(replaced, 6);
    // Back on Docks: nothing selected, as a new page starts.
    EXPECT_FALSE(pageOf<DocksSettingsView>(view)->selectedDockID());
}

TEST_F(SettingsViewTest, PagesThatLookOutwardStartTheirRefreshWhenShown) {
    // Set before the view is built, because the page sends its request as soon as it is shown.
    mac.bundle().info["ZarvelUpdateFeedURL"] = "https://updates.example/feed.json";
    SettingsView view(environment(), SettingsView::Section::updates);
    EXPECT_EQ(mac.http().requests().size(), 1u);
    EXPECT_TRUE(*pageOf<UpdatesSettingsView>(view)->isChecking);
}

TEST_F(SettingsViewTest, LeavingThePresetsPageWhileRecordingGivesTheKeyboardBack) {
    SettingsView view(environment(), SettingsView::Section::presets);
    auto* presets = pageOf<PresetsSettingsView>(view);
    presets->addPreset();
    presets->editor()->recorder().toggleRecording();
    ASSERT_EQ(keys.installedCount(), 1u);

    // Destroys the presets page, so the pointer taken above must not be used after this.
    view.sidebar().select(SettingsView::Section::general);
    EXPECT_EQ(keys.installedCount(), 0u);
    EXPECT_FALSE(keys.keyDown(3, KeyEventFlags::command)); // typed keys reach the windows again
}

} // namespace
} // namespace korvane
