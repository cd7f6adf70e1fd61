/*
 * Checks that an "&" in user data or feed data reaches the screen as a character, in the tray
 * popover, the settings pages and the dock menus, and doesn't turn the letter after it into a
 * shortcut. Each test puts such a text into a model or registry, builds the real view from it and
 * searches the resulting widgets or actions. The helpers undo the "&" escaping of buttons and
 * menus, so the expectations are written in the plain text a user would read.
 */
#include "Platform/DesktopPlatform.hpp"
#include "Views/QtDockMenu.hpp"
#include "Views/Settings/UpdatesSettingsPage.hpp"
#include "Views/SettingsWindowHarness.hpp"
#include "Views/ShellViewsHarness.hpp"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace korvane {
namespace {

// Left unescaped on a button, this would read "RD Lab" and make D its shortcut letter, so a missed
// escape changes both the shown text and the mnemonic.
const QString name = QStringLiteral("R&D Lab");

// What a widget that reads "&" as a shortcut mark shows for `text`: "&&" is one "&", and a
// single "&" disappears before the letter it underlines.
QString shownText(const QString& text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skips the mark and keeps whatever follows it: "R&&D" gives "R&D", while "R&D" gives
        // "RD". An "&" at the very end has nothing after it and is kept, which also keeps the
        // index within the text.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
        }
        shown += text[i];
    }
    return shown;
}

// The buttons and section titles of `root` that mark a shortcut letter.
QStringList mnemonics(const QWidget& root) {
    QStringList found;
    for (const QAbstractButton* button : root.findChildren<QAbstractButton*>()) {
        // Both are asked because a button can have a shortcut set on it while its text holds no
        // "&". An escaped "&&" counts as no mnemonic.
        if (!QKeySequence::mnemonic(button->text()).isEmpty() || !button->shortcut().isEmpty()) {
            found << button->text();
        }
    }
    for (const QGroupBox* box : root.findChildren<QGroupBox*>()) {
        if (!QKeySequence::mnemonic(box->title()).isEmpty()) {
            found << box->title();
        }
    }
    return found;
}

// Whether `root` shows `text` as it stands: as a plain label, or as a button's title.
bool showsLiterally(const QWidget& root, const QString& text) {
    for (const QLabel* label : root.findChildren<QLabel*>()) {
        // The format counts too: under QLabel's default, text that looks like markup would be
        // rendered as rich text.
        if (label->text() == text && label->textFormat() == Qt::PlainText) {
            return true;
        }
    }
    for (const QAbstractButton* button : root.findChildren<QAbstractButton*>()) {
        if (shownText(button->text()) == text) {
            return true;
        }
    }
    return false;
}

TEST(LiteralTextTest, theTrayPopoverShowsDockAndPresetNamesWithTheirAmpersandAndNoShortcut) {
    test::ShellViewsHarness shell;
    shell.registry.addDock(DockConfiguration({.name = name.toStdString()}));
    shell.registry.addPreset(DockPreset({.name = name.toStdString()}));
    const auto popover = shell.popover();
    // These titles hold no "&", so it is their shortcut() that lists them.
    EXPECT_EQ(mnemonics(*popover), (QStringList{QStringLiteral("Settings…"), QStringLiteral("Quit Korvane")}))
        << "the footer's own shortcuts alone";
    int shown = 0;
    for (const QLabel* label : popover->findChildren<QLabel*>()) {
        shown += label->text() == name && label->textFormat() == Qt::PlainText ? 1 : 0;
    }
    EXPECT_EQ(shown, 2) << "the dock's row and the preset's row";
    const auto* preset = popover->findChild<QPushButton*>(QStringLiteral("MenuBarPresetRow"));
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->accessibleName(), name);
}

TEST(LiteralTextTest, thePresetEditorsDockSwitchShowsTheDocksNameWithItsAmpersandAndNoShortcut) {
    // Declared first, so the directory is removed only after the harness and platform using it are
    // gone.
    QTemporaryDir data;
    DesktopPlatform platform;
    test::SettingsWindowHarness harness{platform, data.path().toStdString()};
    harness.registry.addDock(DockConfiguration({.name = name.toStdString()}));
    harness.registry.addPreset(DockPreset({.name = "Focus"}));
    const auto window = harness.open(SettingsView::Section::presets);
    window->show();
    window->findChild<QListWidget*>(QStringLiteral("PresetList"))->setCurrentRow(0);
    QCoreApplication::processEvents();
    const auto boxes = window->findChildren<QCheckBox*>();
    // An unset property comes back invalid, so having a "dockID" at all picks out the switch.
    const auto dockSwitch = std::find_if(
        boxes.begin(), boxes.end(), [](const QCheckBox* box) { return box->property("dockID").isValid(); });
    ASSERT_NE(dockSwitch, boxes.end());
    EXPECT_EQ(shownText((*dockSwitch)->text()), name);
    EXPECT_TRUE((*dockSwitch)->shortcut().isEmpty());
    EXPECT_EQ(mnemonics(*window), QStringList());
}

TEST(LiteralTextTest, theUpdatesPageOffersTheFeedsVersionWithItsAmpersandAndNoShortcut) {
    DesktopPlatform platform;
    UpdatesSettingsView model(platform.http(), platform.bundle(), platform.scheduler());
    UpdatesSettingsPage page(model, platform.workspace());
    // The page already exists here and no events are processed before the checks, so it must take
    // up the new release by itself.
    model.release =
        ZarvelRelease{"9.R&D", "korvane.zip", "Fixes & more", Url::parse("https://example.com/k.zip")};
    // The model's title carries a single "&"; escaping it for a button is left to the page.
    ASSERT_EQ(model.downloadTitle(), std::optional<std::string>("Download 9.R&D"));
    EXPECT_TRUE(showsLiterally(page, QStringLiteral("Download 9.R&D")));
    EXPECT_TRUE(showsLiterally(page, QStringLiteral("Fixes & more")));
    EXPECT_EQ(mnemonics(page), QStringList());
}

TEST(LiteralTextTest, dockMenusShowEntriesWithTheirAmpersandAndMarkNoKey) {
    const DockMenu menu{{
        DockMenu::Entry::button("Open " + name.toStdString(), {}),
        DockMenu::Entry::submenu(name.toStdString(), {DockMenu::Entry::button("Q&A.txt", {})}),
    }};
    const std::unique_ptr<QMenu> qmenu(QtDockMenu::build(menu));
    const auto actions = qmenu->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(shownText(actions[0]->text()), QStringLiteral("Open R&D Lab"));
    EXPECT_EQ(shownText(actions[1]->text()), name);
    ASSERT_NE(actions[1]->menu(), nullptr);
    EXPECT_EQ(shownText(actions[1]->menu()->actions().front()->text()), QStringLiteral("Q&A.txt"));
    // The entry inside the submenu is checked along with the two at the top level.
    for (const QAction* action : {actions[0], actions[1], actions[1]->menu()->actions().front()}) {
        EXPECT_TRUE(QKeySequence::mnemonic(action->text()).isEmpty()) << action->text().toStdString();
    }
}

} // namespace
} // namespace korvane
