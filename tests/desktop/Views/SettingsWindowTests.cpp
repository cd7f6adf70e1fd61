/*
 * Opens the settings window offscreen, works it through sidebar rows, buttons, fields and mouse
 * clicks, and compares its widgets with the records in the registry. The fixture opens a window on
 * the General page, and tests that need other records or another font replace it with a new one.
 * Widgets are mostly found by object name, so a test must be on the right page before it looks for
 * one. New widgets, deletions and saved edits can take effect after the call that caused them, so
 * the event loop is turned between steps. Some tests measure widgets to see that editors fit the
 * default window and that long lists stay cheap.
 */
#include "EventLoopWait.hpp"
#include "Screenshots.hpp"
#include "Views/Settings/DockAppearanceCard.hpp"
#include "Views/Settings/DockContentsCard.hpp"
#include "Views/SettingsWindowHarness.hpp"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>

namespace korvane {
namespace {

using test::SettingsWindowHarness;
using test::waitUntil;

// The settings window on the desktop host, offscreen: the widgets show the page models' state and
// hand every edit to them; the dock's record changes on disk after the editor's pause.
class SettingsWindowTest : public ::testing::Test {
protected:
    // A missing widget fails the test with its name, but null is still returned and the test goes
    // on, so callers assert on the pointer where they need it. The search runs in the current
    // window: pointers found earlier go stale when the window or the page is replaced.
    template <class T> T* find(const QString& name) {
        T* found = window->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // The whole text must match, so "Item 0" is not found in "Item 01". A label inside a hidden
    // parent does not count, while the window itself need not be shown.
    bool showsText(const QString& text) {
        QCoreApplication::processEvents(); // widgets added to a shown window show on the next turn
        const auto labels = window->findChildren<QLabel*>();
        return std::any_of(labels.begin(), labels.end(), [&](QLabel* label) {
            return label->isVisibleTo(window.get()) && label->text() == text;
        });
    }
    // Reads the first dock afresh at each call, so a wait that calls it sees the newest record.
    // There must be at least one dock.
    const DockConfiguration& dock() const { return harness.registry.docks->front(); }
    // Opens the window on `section` with the desktop's font at `points`; the test's end puts the
    // font back.
    void openAtFontSize(int points, SettingsView::Section section) {
        // The font is remembered on the first call only. When a test goes through 10, 11 and 12
        // points, the second call would otherwise take the 10 point font for the desktop's own.
        if (!desktopFont) {
            desktopFont = QApplication::font();
        }
        QFont font = *desktopFont;
        font.setPointSize(points);
        QApplication::setFont(font);
        // The font is set before the window is built, so its widgets are made and measured with
        // it. The assignment destroys the previous window once the new one exists.
        window = harness.open(section);
        window->show();
    }
    // Widgets added to a shown window are laid out over the next turns.
    static void settle() {
        // Laying out one widget can ask for another pass in the widgets around it, so a single
        // turn may leave sizes unfinished. Each round delivers layout requests before the other
        // events.
        for (int turn = 0; turn < 5; ++turn) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
    }
    // Runs before the members are destroyed. Tests that never changed the font leave `desktopFont`
    // empty and restore nothing.
    ~SettingsWindowTest() override {
        if (desktopFont) {
            QApplication::setFont(*desktopFont);
        }
    }

    QTemporaryDir data;
    DesktopPlatform platform;
    // Declared after the folder and platform it uses and before the window it opens, so
    // destruction runs from the window back to the folder.
    SettingsWindowHarness harness{platform, data.path().toStdString()};
    std::unique_ptr<SettingsWindow> window = harness.open(SettingsView::Section::general);
    std::optional<QFont> desktopFont;
};

TEST_F(SettingsWindowTest, theSidebarSwitchesPagesAndTheDocksPageAddsADockWithItsFile) {
    window->show();
    ASSERT_NE(window->findChild<QWidget*>(QStringLiteral("GeneralSettingsPage")), nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Zarvel Settings"));
    EXPECT_EQ(window->findChildren<QAbstractButton*>(QStringLiteral("SettingsSidebarRow")).size(), 6);

    SettingsWindowHarness::selectSection(*window, QStringLiteral("Docks"));
    ASSERT_NE(window->findChild<QWidget*>(QStringLiteral("DocksSettingsPage")), nullptr);
    // The temporary folder is new, so the registry starts without docks and there is nothing to
    // remove.
    EXPECT_TRUE(showsText(QStringLiteral("No Docks")));
    EXPECT_FALSE(find<QToolButton>(QStringLiteral("DockRemove"))->isEnabled());

    find<QToolButton>(QStringLiteral("DockAdd"))->click();
    ASSERT_EQ(harness.registry.docks->size(), 1u);
    // Adding a dock writes its file at once, with no pause to wait for. The file is named after
    // the dock's id.
    EXPECT_TRUE(
        std::filesystem::exists(data.path().toStdString() + "/docks/" + dock().id().uuidString() + ".json"));
    // The new dock is also the chosen one: the picker names it, its editor is open and it can be
    // removed.
    EXPECT_EQ(find<QComboBox>(QStringLiteral("DockPicker"))->currentText(), QStringLiteral("New Dock 1"));
    EXPECT_TRUE(find<QToolButton>(QStringLiteral("DockRemove"))->isEnabled());
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("DockName"))->text(), QStringLiteral("New Dock 1"));

    SettingsWindowHarness::selectSection(*window, QStringLiteral("General"));
    SettingsWindowHarness::selectSection(*window, QStringLiteral("Docks"));
    EXPECT_TRUE(showsText(QStringLiteral("Select a Dock"))); // a fresh page selects nothing
}

TEST_F(SettingsWindowTest, editorControlsShowTheDraftAndTheirEditsReachTheRegistryAfterThePause) {
    harness.registry.addDock(DockConfiguration({.name = "Work"}));
    // Replaces the fixture's window with one that opens directly on the Docks page, after the
    // record is in the registry.
    window = harness.open(SettingsView::Section::docks);
    window->show();
    auto* picker = find<QComboBox>(QStringLiteral("DockPicker"));
    // Qt emits `activated` when a user picks an entry, not when code sets the index, so the test
    // emits it for entry 0, the only dock.
    picker->activated(0);
    ASSERT_NE(window->findChild<QWidget*>(QStringLiteral("DockEditor")), nullptr);

    // The controls read the record: the default icon size, opacity readout and switches.
    auto* iconSize = find<QSlider>(QStringLiteral("Icon Size"));
    // The slider counts in positions and not in points, so the range converts 44 points before the
    // comparison.
    EXPECT_EQ(iconSize->value(), DockAppearanceCard::iconSizeRange.position(44));
    EXPECT_TRUE(showsText(QStringLiteral("78%")));
    EXPECT_FALSE(find<QCheckBox>(QStringLiteral("Auto-hide"))->isChecked());
    // While Auto-hide is off the delay slider is not made at all, so the search gives null and not
    // a hidden widget.
    EXPECT_EQ(window->findChild<QSlider*>(QStringLiteral("Hide Delay")), nullptr);

    iconSize->setValue(DockAppearanceCard::iconSizeRange.position(64));
    // The readout follows the draft straight away, while the registry still holds 44 until the
    // pause is over.
    EXPECT_TRUE(showsText(QStringLiteral("64pt")));
    EXPECT_EQ(dock().style.iconSize, 44); // not yet: the editor waits for the edits to pause
    ASSERT_TRUE(waitUntil([&] { return dock().style.iconSize == 64; }));
    // The product is 23.22 and the record holds 23. The radius arrives in the same save as the
    // icon size, since there is no second wait.
    EXPECT_EQ(dock().style.cornerRadius, 23); // the rounded shape follows the icon size: 86 × 0.27

    // Auto-hide brings its rows; the name is typed and saved once.
    find<QCheckBox>(QStringLiteral("Auto-hide"))->click();
    ASSERT_NE(window->findChild<QSlider*>(QStringLiteral("Hide Delay")), nullptr);
    EXPECT_TRUE(showsText(QStringLiteral("0.4s")));
    auto* name = find<QLineEdit>(QStringLiteral("DockName"));
    name->setFocus();
    name->selectAll();
    // With everything selected, insert() replaces the whole name, and it counts as an edit by the
    // user, unlike setText().
    name->insert(QStringLiteral("Studio"));
    // Waits until one record holds both the typed name and the switch, so neither edit may
    // overwrite the other.
    ASSERT_TRUE(waitUntil([&] { return dock().name == "Studio" && dock().behavior.autoHide; }));

    // A change made elsewhere shows in the open editor.
    DockConfiguration moved = dock();
    moved.dockEdge = DockEdge::left;
    harness.registry.updateDock(moved);
    auto* edge = window->findChild<QWidget*>(QStringLiteral("Screen Edge"));
    ASSERT_NE(edge, nullptr);
    const auto segments = edge->findChildren<QPushButton*>();
    ASSERT_EQ(segments.size(), 4);
    // The segments come in the order they were made, so index 1 is the second one.
    EXPECT_TRUE(segments[1]->isChecked()); // Left
    EXPECT_EQ(name->text(), QStringLiteral("Studio"));

    find<QPushButton>(QStringLiteral("DockAddFolder"))->click();
    find<QPushButton>(QStringLiteral("DockApply"))->click(); // at once, no pause
    ASSERT_EQ(dock().items.size(), 1u);
    EXPECT_TRUE(showsText(QStringLiteral("App Folder")));
}

TEST_F(SettingsWindowTest, presetsAreAddedEditedAppliedAndListedOnTheHotkeysPage) {
    // The window is already open on General. The Presets page is built after this, so it lists the
    // dock as a check box.
    harness.registry.addDock(DockConfiguration({.name = "Work"}));
    SettingsWindowHarness::selectSection(*window, QStringLiteral("Presets"));
    window->show();
    EXPECT_TRUE(showsText(QStringLiteral("No Preset Selected")));
    find<QToolButton>(QStringLiteral("PresetAdd"))->click();
    // The new preset is in the registry at once, opens in the editor and is the current row. Edits
    // made to it from here on stay in the draft.
    ASSERT_EQ(harness.registry.presets->size(), 1u);
    ASSERT_NE(window->findChild<QWidget*>(QStringLiteral("PresetEditor")), nullptr);
    EXPECT_EQ(find<QListWidget>(QStringLiteral("PresetList"))->currentRow(), 0);

    auto* name = find<QLineEdit>(QStringLiteral("PresetName"));
    name->selectAll();
    name->insert(QStringLiteral("Focus"));
    window->findChild<QCheckBox*>()->click(); // the one dock
    auto* record = find<QPushButton>(QStringLiteral("HotkeyRecord"));
    // The first click starts recording and the second stops it with no key pressed, so the preset
    // is saved without a shortcut.
    record->click();
    EXPECT_EQ(record->text(), QStringLiteral("Press shortcut…"));
    record->click();
    EXPECT_EQ(harness.registry.presets->front().name, "Preset 1"); // nothing saved before Apply
    find<QPushButton>(QStringLiteral("PresetApply"))->click();
    EXPECT_EQ(harness.registry.presets->front().name, "Focus");
    EXPECT_EQ(harness.registry.presets->front().dockConfigurationIDs.size(), 1u);

    SettingsWindowHarness::selectSection(*window, QStringLiteral("Hotkeys"));
    // The list shows the name as applied, and a dash stands where a shortcut would be.
    EXPECT_TRUE(showsText(QStringLiteral("Focus")));
    EXPECT_TRUE(showsText(QStringLiteral("—")));
}

// A left click on the row, with `modifiers` held, where the user's click lands: on the list's
// viewport (the row's widget takes no clicks of its own).
void clickRow(QListWidget& list, int row, Qt::KeyboardModifiers modifiers) {
    // The item's rectangle is already in viewport coordinates, so its centre serves as the local
    // position and only the global one has to be mapped. The row must be laid out and in view for
    // the click to land on it.
    const QPoint at = list.visualItemRect(list.item(row)).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, list.viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, modifiers);
    QApplication::sendEvent(list.viewport(), &press);
    // By the time of a release the left button is up, so it is named as the button that changed
    // but not among those still held.
    QMouseEvent release(QEvent::MouseButtonRelease, at, list.viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, modifiers);
    QApplication::sendEvent(list.viewport(), &release);
}

// Ctrl+click on the selected row of a list that picks one item leaves no row selected: the page
// is then as with nothing chosen, so no button acts on a row the user sees unselected.
TEST_F(SettingsWindowTest, ctrlClickingTheSelectedRowLeavesThePageWithNothingChosen) {
    // One preset and one layout give each list a single row, so row 0 is the row to click on both
    // pages.
    harness.registry.addPreset(DockPreset({.name = "Coding"}));
    harness.registry.addWindowLayout(WindowLayout("Desk"));
    window->show();
    const struct {
        QString section;
        QString list;
        std::vector<QString> buttons;
        // Shown while a row is chosen; none on a page without one.
        QString detail;
    } pages[] = {
        {QStringLiteral("Presets"),
         QStringLiteral("PresetList"),
         {QStringLiteral("PresetRemove")},
         QStringLiteral("PresetEditor")},
        {QStringLiteral("Window Snap"),
         QStringLiteral("LayoutList"),
         {QStringLiteral("LayoutDelete"), QStringLiteral("LayoutRestore")},
         {}},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.section.toStdString());
        SettingsWindowHarness::selectSection(*window, page.section);
        // The click is aimed at the row's rectangle, which is dependable only after the new page
        // has been laid out.
        settle();
        auto* list = find<QListWidget>(page.list);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 1);
        // Checks that whatever depends on a choice agrees with the row: its buttons are enabled,
        // its editor exists and the placeholder text is gone, or the reverse of all three.
        const auto chosen = [&](bool expected) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // an editor that went
            EXPECT_EQ(list->item(0)->isSelected(), expected);
            for (const QString& name : page.buttons) {
                EXPECT_EQ(find<QAbstractButton>(name)->isEnabled(), expected) << name.toStdString();
            }
            if (!page.detail.isEmpty()) {
                EXPECT_EQ(window->findChild<QWidget*>(page.detail) != nullptr, expected);
                EXPECT_EQ(showsText(QStringLiteral("No Preset Selected")), !expected);
            }
        };
        clickRow(*list, 0, Qt::NoModifier);
        chosen(true);
        // In a list that picks one item, Ctrl+click clears the selection but can leave the row as
        // the current one. That is why the checks ask isSelected() and not currentRow().
        clickRow(*list, 0, Qt::ControlModifier);
        chosen(false);
        // The same row is chosen again although it may still be the current row, so a page that
        // listened only for a change of current row would miss this click.
        clickRow(*list, 0, Qt::NoModifier);
        chosen(true);
    }
}

// The autostart folder is a plain file here, so the login item cannot be written.
TEST(SettingsWindowLoginItemTest, theLaunchAtLoginSwitchGoesBackWhenTheLoginItemCannotBeWritten) {
    QTemporaryDir config;
    // Opening the file for writing creates it, and the temporary QFile closes it at the end of the
    // statement. A folder can then no longer be made under that name.
    ASSERT_TRUE(QFile(config.filePath("autostart")).open(QIODevice::WriteOnly));
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    // The variable is changed before the platform is built and put back once the window is open,
    // so only the building of platform, harness and window sees the temporary folder.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QTemporaryDir data;
    DesktopPlatform platform;
    SettingsWindowHarness harness{platform, data.path().toStdString()};
    const auto window = harness.open(SettingsView::Section::general);
    // A null value means the variable was not set, which differs from set but empty, so it is
    // removed again and not set to an empty string.
    previous.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", previous);
    window->show();

    QCheckBox* launchAtLogin = nullptr;
    for (QCheckBox* box : window->findChildren<QCheckBox*>()) {
        if (box->text() == QStringLiteral("Launch at Login")) {
            launchAtLogin = box;
        }
    }
    ASSERT_NE(launchAtLogin, nullptr);
    ASSERT_FALSE(launchAtLogin->isChecked());
    // The click turns the switch on and the write fails. The switch is off again before click()
    // returns, so no event has to be processed before the check.
    launchAtLogin->click();
    EXPECT_FALSE(launchAtLogin->isChecked());
    // The plain file is still in the way: the attempt did not replace it with a folder.
    EXPECT_FALSE(QFileInfo(config.filePath("autostart")).isDir());
}

TEST_F(SettingsWindowTest, everyPageIsTitledAndNamesAreShownAsTheyStandNotAsMarkup) {
    // An application whose desktop entry names it with markup: its label is the entry's Name.
    const std::string entry = data.path().toStdString() + "/org.example.Bold.desktop";
    // The temporary stream is closed at the end of the statement, so the whole entry is on disk
    // before a dock refers to it.
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=<b>Bold</b> app\nExec=true\n";
    harness.registry.addDock(DockConfiguration(
        {.name = "Work",
         .items = {DockItem(DockItem::Kind::app(Url::fileUrl(entry)), std::nullopt, std::nullopt)}}));
    // The Presets and Hotkeys pages are both expected to show this modifier and key code as
    // "Super+F5".
    harness.registry.addPreset(
        DockPreset({.name = "<b>Bold</b>", .hotkeyModifiers = 0x100, .hotkeyKeyCode = 96}));
    window->show();
    // Stricter than showsText(): the label must also be in plain text format. On automatic format
    // a label would return the same text() and still draw "<b>Bold</b>" in bold without its tags.
    const auto shownAsItStands = [&](const QString& text) {
        QCoreApplication::processEvents();
        const auto labels = window->findChildren<QLabel*>();
        return std::any_of(labels.begin(), labels.end(), [&](QLabel* label) {
            return label->isVisibleTo(window.get()) && label->text() == text &&
                   label->textFormat() == Qt::PlainText;
        });
    };
    // The same string serves as the sidebar row to click and as the title the page must show.
    for (const char* section : {"General", "Docks", "Presets", "Hotkeys", "Window Snap", "Updates"}) {
        SettingsWindowHarness::selectSection(*window, QString::fromUtf8(section));
        QCoreApplication::processEvents(); // widgets added to a shown window show on the next turn
        const auto* title = window->findChild<QLabel*>(QStringLiteral("SettingsPageTitle"));
        ASSERT_NE(title, nullptr) << section;
        EXPECT_EQ(title->text(), QString::fromUtf8(section));
        EXPECT_TRUE(title->isVisibleTo(window.get())) << section;
        if (std::string_view(section) == "Docks") {
            // A fresh Docks page has no dock chosen, so one is picked before its items can be
            // listed.
            find<QComboBox>(QStringLiteral("DockPicker"))->activated(0);
            // The entry is read away from the loop: its name shows once it has come.
            EXPECT_TRUE(test::waitUntil([&] { return shownAsItStands(QStringLiteral("<b>Bold</b> app")); }));
        } else if (std::string_view(section) == "Presets" || std::string_view(section) == "Hotkeys") {
            EXPECT_TRUE(shownAsItStands(QStringLiteral("<b>Bold</b>"))) << section;
            EXPECT_TRUE(shownAsItStands(QStringLiteral("Super+F5"))) << section;
        } else if (std::string_view(section) == "Updates") {
            EXPECT_EQ(find<QLabel>(QStringLiteral("UpdatesStatus"))->textFormat(), Qt::PlainText);
        }
    }
}

// The lists' "+" and "−" show only a symbol: a screen reader has their names to say.
TEST_F(SettingsWindowTest, theListsSymbolButtonsAreNamedForAssistiveTechnologies) {
    window->show();
    const struct {
        QString page;
        QString button;
        QString name;
    } buttons[] = {
        {QStringLiteral("Docks"), QStringLiteral("DockAdd"), QStringLiteral("Add new dock")},
        {QStringLiteral("Docks"), QStringLiteral("DockRemove"), QStringLiteral("Remove dock")},
        {QStringLiteral("Presets"), QStringLiteral("PresetAdd"), QStringLiteral("Add preset")},
        {QStringLiteral("Presets"), QStringLiteral("PresetRemove"), QStringLiteral("Remove preset")},
    };
    for (const auto& b : buttons) {
        // Changing pages deletes the old page's widgets, so the page is opened before each button
        // is looked up.
        SettingsWindowHarness::selectSection(*window, b.page);
        auto* button = find<QToolButton>(b.button);
        ASSERT_NE(button, nullptr);
        // Qt keeps this interface and deletes it itself, so the test must not. It gives the name
        // assistive technologies read, which the button's visible symbol does not show.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(accessible, nullptr) << b.button.toStdString();
        EXPECT_EQ(accessible->text(QAccessible::Name), b.name) << b.button.toStdString();
    }
}

TEST_F(SettingsWindowTest, theUpdatesPageSaysWhenNoFeedIsSet) {
    SettingsWindowHarness::selectSection(*window, QStringLiteral("Updates"));
    window->show();
    EXPECT_EQ(find<QLabel>(QStringLiteral("UpdatesStatus"))->text(),
              QStringLiteral("No update address is set."));
    // The button stays usable even though no address is set; the status text alone tells the user
    // why nothing can be found.
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("UpdatesCheck"))->isEnabled());
}

// A dock of `count` items: files named "Item 0", "Item 1"…, and an application last.
DockConfiguration dockOf(int count) {
    std::vector<DockItem> items;
    for (int i = 0; i + 1 < count; ++i) {
        items.emplace_back(DockItem::Kind::file(Url::fileUrl("/home/me/Drop/Item " + std::to_string(i))),
                           std::nullopt, std::nullopt);
    }
    items.emplace_back(DockItem::Kind::app(Url::fileUrl("/Applications/Last.app", true)), std::nullopt,
                       std::nullopt);
    return DockConfiguration({.name = "Dock of " + std::to_string(count), .items = items});
}

TEST_F(SettingsWindowTest, theDockEditorFitsTheDefaultWindowWithoutScrollingSidewaysAtDesktopFontsUpTo12pt) {
    // Every optional row shows: floating, auto-hiding, tinted, with the custom shape, and items.
    DockConfiguration everything({.name = "Work", .isFloating = true, .items = dockOf(3).items});
    everything.behavior.autoHide = true;
    everything.style.shape = DockChromeShape::custom;
    everything.style.tintColorHex = "#3366CC";
    harness.registry.addDock(everything);
    for (const int points : {10, 11, 12}) {
        SCOPED_TRACE(points);
        openAtFontSize(points, SettingsView::Section::docks);
        find<QComboBox>(QStringLiteral("DockPicker"))->activated(0);
        settle();
        // If the content forced the window to grow, the width checks below would pass without
        // showing that the editor fits the default size.
        ASSERT_EQ(window->size(), QSize(720, 500));
        auto* cards = find<QScrollArea>(QStringLiteral("DockEditorCards"));
        ASSERT_NE(cards, nullptr);
        // The width is worth measuring only with the optional rows in place, so this one is
        // required first.
        ASSERT_NE(window->findChild<QWidget*>(QStringLiteral("Orientation")), nullptr);
        // The content's smallest width must fit the viewport. A minimum of 500 in a viewport of
        // 480 would make the area scroll sideways.
        EXPECT_LE(cards->widget()->minimumSizeHint().width(), cards->viewport()->width());
        EXPECT_FALSE(cards->horizontalScrollBar()->isVisible());
        // Each item's row is as tall as its texts and buttons need.
        const auto rows = window->findChildren<QWidget*>(QStringLiteral("DockItemRow"));
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](QWidget* row) { return row->isVisible(); }), 3);
        // Hidden parts are passed over, since a row can hold a button that does not apply to its
        // item and takes no space.
        for (QWidget* row : rows) {
            for (QWidget* part : row->findChildren<QWidget*>()) {
                if (part->isVisible()) {
                    EXPECT_GE(part->height(), part->sizeHint().height()) << part->metaObject()->className();
                }
            }
        }
        // One picture is taken with the item list in view and another at the very bottom, since
        // the cards are taller than the window can be relied on to show.
        cards->ensureWidgetVisible(find<QWidget>(QStringLiteral("DockItemList")));
        test::keepScreenshot(window->grab().toImage(),
                             QStringLiteral("settings-dock-editor-%1pt.png").arg(points));
        cards->verticalScrollBar()->setValue(cards->verticalScrollBar()->maximum());
        test::keepScreenshot(window->grab().toImage(),
                             QStringLiteral("settings-dock-editor-%1pt-bottom.png").arg(points));
    }
}

TEST_F(SettingsWindowTest, thePresetEditorFitsItsWindowWithoutScrollingSidewaysAtDesktopFontsUpTo12pt) {
    // Long enough not to fit the form at any of the three font sizes, so its check box has to
    // shorten it each time.
    const std::string longName = "Project Alpha Development Tools and Utilities Dock For Everything";
    harness.registry.addDock(DockConfiguration({.name = longName}));
    harness.registry.addDock(DockConfiguration({.name = "Work"}));
    harness.registry.addPreset(DockPreset({.name = "Coding"}));
    for (const int points : {10, 11, 12}) {
        SCOPED_TRACE(points);
        openAtFontSize(points, SettingsView::Section::presets);
        // Setting the current row makes the list emit its own signals, so the editor opens without
        // one being emitted by hand, unlike with the dock picker.
        find<QListWidget>(QStringLiteral("PresetList"))->setCurrentRow(0);
        settle();
        test::keepScreenshot(window->grab().toImage(),
                             QStringLiteral("settings-preset-editor-%1pt.png").arg(points));
        QWidget* editor = find<QWidget>(QStringLiteral("PresetEditor"));
        ASSERT_NE(editor, nullptr);
        auto* form = editor->findChild<QScrollArea*>();
        ASSERT_NE(form, nullptr);
        EXPECT_LE(form->widget()->minimumSizeHint().width(), form->viewport()->width());
        EXPECT_FALSE(form->horizontalScrollBar()->isVisible());
        // "Record" shows whole, from side to side of the form.
        const auto acrossTheForm = [&](QWidget& widget) {
            // The left edge is measured from the viewport, so both ends can be tested: a widget
            // 100 wide starting at 10 fits a viewport of 110 or more, and one starting at -5 fails
            // at any width.
            const int left = widget.mapTo(form->viewport(), QPoint(0, 0)).x();
            return left >= 0 && left + widget.width() <= form->viewport()->width();
        };
        auto* record = find<QPushButton>(QStringLiteral("HotkeyRecord"));
        ASSERT_NE(record, nullptr);
        // A button narrower than its size hint would have its text cut.
        EXPECT_GE(record->width(), record->sizeHint().width());
        EXPECT_TRUE(acrossTheForm(*record));
        // The long name is cut with an ellipsis; assistive technologies hear all of it.
        QCheckBox* toggle = nullptr;
        // The text is shortened, so the check box is found by its accessible name, which holds the
        // full one.
        for (auto* box : editor->findChildren<QCheckBox*>()) {
            if (box->accessibleName().toStdString() == longName) {
                toggle = box;
            }
        }
        ASSERT_NE(toggle, nullptr);
        EXPECT_TRUE(toggle->text().endsWith(QStringLiteral("…"))) << toggle->text().toStdString();
        EXPECT_TRUE(acrossTheForm(*toggle));
    }
}

// The visible row of `list` whose kind reads `kind`.
QWidget* rowOfKind(QAbstractScrollArea& list, const QString& kind) {
    // Hidden rows are skipped because the list may hold rows it is not using. The first match in
    // the order of creation is returned, which need not be the topmost, and null means no visible
    // row has this kind.
    for (QWidget* row : list.findChildren<QWidget*>(QStringLiteral("DockItemRow"))) {
        const auto labels = row->findChildren<QLabel*>();
        if (row->isVisible() &&
            std::any_of(labels.begin(), labels.end(), [&](QLabel* label) { return label->text() == kind; })) {
            return row;
        }
    }
    return nullptr;
}

TEST_F(SettingsWindowTest, theDockEditorMakesWidgetsForTheItemRowsInViewNotForEveryItem) {
    // The dock of 20 items sets the number of widgets to expect, and the one of 80,000 is held
    // against it.
    harness.registry.addDock(dockOf(20));
    harness.registry.addDock(dockOf(80'000));
    window = harness.open(SettingsView::Section::docks);
    window->show();
    // Choosing a dock replaces the editor, so the returned pointer is good only until the next
    // call. The old editor must be gone before widgets are counted or looked up by name.
    const auto openEditor = [&](int index) {
        find<QComboBox>(QStringLiteral("DockPicker"))->activated(index);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the last dock's editor
        settle();
        return find<QWidget>(QStringLiteral("DockEditor"));
    };
    const qsizetype smallDock = openEditor(0)->findChildren<QWidget*>().size();
    QWidget* editor = openEditor(1);
    ASSERT_NE(editor, nullptr);
    const qsizetype largeDock = editor->findChildren<QWidget*>().size();
    // With 4,000 times as many items the editor holds exactly as many widgets, so the number does
    // not grow with the dock.
    EXPECT_EQ(largeDock, smallDock);
    auto* list = find<QAbstractScrollArea>(QStringLiteral("DockItemList"));
    ASSERT_NE(list, nullptr);
    // The rows in view, one of them cut at each edge when scrolled.
    const auto rowsMade = [&] { return list->findChildren<QWidget*>(QStringLiteral("DockItemRow")).size(); };
    // A list three rows high and scrolled by half a row shows half a row, two whole rows and
    // another half: four rows, one more than its height holds.
    const auto rowsInView = static_cast<qsizetype>(DockContentsCard::listedRowsMax) + 1;
    EXPECT_LE(rowsMade(), rowsInView);
    EXPECT_TRUE(showsText(QStringLiteral("Item 0")));
    // The application is the last item, far below the rows in view, so no row has been made for it
    // yet.
    EXPECT_EQ(rowOfKind(*list, QStringLiteral("Application")), nullptr);

    // Scrolled to its end, the list shows the last items with as few widgets, the application's
    // row with its "Icon…" button and the files' without.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    settle();
    // Items 0 to 79998 are files and the application follows them, so this is the last file.
    EXPECT_TRUE(showsText(QStringLiteral("Item 79998")));
    EXPECT_FALSE(showsText(QStringLiteral("Item 0")));
    EXPECT_LE(rowsMade(), rowsInView);
    QWidget* appRow = rowOfKind(*list, QStringLiteral("Application"));
    ASSERT_NE(appRow, nullptr);
    // Rows of both kinds hold the button and differ only in whether it is shown, so visibility is
    // checked and not presence.
    EXPECT_TRUE(appRow->findChild<QPushButton*>()->isVisibleTo(appRow));
    QWidget* fileRow = rowOfKind(*list, QStringLiteral("File"));
    ASSERT_NE(fileRow, nullptr);
    EXPECT_FALSE(fileRow->findChild<QPushButton*>()->isVisibleTo(fileRow));

    // A row's button removes the item it shows now.
    appRow->findChild<QToolButton*>(QStringLiteral("DockItemRemove"))->click();
    settle();
    // The row is looked up again, since its widget may now show another item. The application is
    // gone, and the last file is still in view, so the list stayed at its end.
    EXPECT_EQ(rowOfKind(*list, QStringLiteral("Application")), nullptr);
    EXPECT_TRUE(showsText(QStringLiteral("Item 79998")));
    EXPECT_LE(rowsMade(), rowsInView);
}

} // namespace
} // namespace korvane
