/*
 * Checks that menus described as data become working Qt menus, that right-clicks on a dock bar
 * open the expected menu and change the dock, and that file panels and the rename alert take over
 * the settings they are given. Menus are compared as one line of text, and entries are then
 * triggered by title. A chosen entry takes effect only on a later turn of the event loop, so the
 * tests trigger it first and then wait for the result.
 */
#include "EventLoopWait.hpp"
#include "Platform/QtDialogs.hpp"
#include "Services/AppIconOverrideStore.hpp"
#include "Views/DockBarHarness.hpp"
#include "Views/DockBarWidget.hpp"
#include "Views/DockItemWidget.hpp"
#include "Views/DorezOrozView.hpp"
#include "Views/QtDockMenu.hpp"
#include "Views/Settings/DockContentsCard.hpp"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace korvane {
namespace {

using test::waitUntil;

// The titles of a QMenu's actions, "-" for a separator, a submenu's titles in parentheses.
QString outline(const QMenu& menu) {
    QStringList parts;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            parts << "-";
        } else if (action->menu() != nullptr) {
            // Recursion puts nested titles in place, so a submenu "Options" holding "Show in
            // Finder" reads "Options (Show in Finder)".
            parts << action->text() + " (" + outline(*action->menu()) + ")";
        } else {
            parts << action->text();
        }
    }
    return parts.join(", ");
}

// Searches the top level only and compares the whole title; entries inside a submenu are not found
// and give null.
QAction* findAction(const QMenu& menu, const QString& title) {
    for (QAction* action : menu.actions()) {
        if (action->text() == title) {
            return action;
        }
    }
    return nullptr;
}

TEST(QtDockMenuTest, buildsTheEntriesAndRunsAChosenActionOnceTheMenuHasClosed) {
    int runs = 0;
    DockMenu menu{{
        DockMenu::Entry::button("Open", [&] { ++runs; }),
        DockMenu::Entry::divider(),
        DockMenu::Entry::submenu("Options", {DockMenu::Entry::button("Show in Finder", {})}),
        DockMenu::Entry::button("Remove", {}, DockMenu::Entry::Role::destructive),
    }};
    // The divider counts as an entry: Open is 0, the divider 1, Options 2 and Remove 3.
    menu.entries[3].isEnabled = false;
    const std::unique_ptr<QMenu> qmenu(QtDockMenu::build(menu));
    EXPECT_EQ(outline(*qmenu), "Open, -, Options (Show in Finder), Remove");
    EXPECT_FALSE(findAction(*qmenu, "Remove")->isEnabled());
    findAction(*qmenu, "Open")->trigger();
    // Still zero straight after the trigger: the handler must not run inside it, only once the
    // event loop turns in the wait below.
    EXPECT_EQ(runs, 0);
    ASSERT_TRUE(waitUntil([&] { return runs == 1; }));
    // A menu without entries opens nothing, and the caller gets null.
    EXPECT_EQ(QtDockMenu::popup(DockMenu(), QPoint()), nullptr);
}

// A dock bar drawing one dock of two items, offscreen.
class DockBarMenuTest : public ::testing::Test, protected test::DockBarHarness {
protected:
    DockBarMenuTest() {
        registry_.addDock(dock_);
        view_ = makeView(dock_);
        bar_.resize(300, 120);
        bar_.setView(view_);
    }
    // A failed ASSERT leaves a test before its menu is closed. The active popup belongs to the
    // whole application, so one left open could be taken for the next test's menu.
    ~DockBarMenuTest() override {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
    }

    // Right-clicks `widget` at its centre and returns the menu that opened.
    static QMenu* rightClick(QWidget& widget) {
        const QPoint centre = widget.rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, centre, widget.mapToGlobal(centre));
        // Delivered synchronously, so the menu must already be open when this returns. The result
        // is null if no popup opened or it is not a QMenu.
        QApplication::sendEvent(&widget, &event);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    // Read from the registry, not from dock_, so that a test sees what a menu entry changed.
    const std::vector<DockItem>& items() const { return registry_.docks->front().items; }

    // Must stay declared before dock_, whose initialiser uses it: members are built in order of
    // declaration.
    DockItem link_{DockItem::Kind::url(*Url::parse("https://example.com")), std::nullopt, std::nullopt};
    DockConfiguration dock_{
        {.name = "Work",
         .showUnpinnedRunningApps = false,
         .items = {link_, DockItem(DockItem::Kind::separator(), std::nullopt, std::nullopt)}}};
    std::shared_ptr<DorezOrozView> view_;
    DockBarWidget bar_{nullptr, platform_.scheduler(), platform_.x11()};
};

TEST_F(DockBarMenuTest, theBarsBackgroundMenuComesFromTheViewAndItsEntriesReachTheDock) {
    QMenu* menu = rightClick(bar_);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(outline(*menu),
              "Add App…, Add App Folder, Add Widget (Clock, Shelf, Space Indicator, Live Dock, "
              "Pimlo), Add Separator, -, Rename…, -, Delete Dock");
    findAction(*menu, "Add App Folder")->trigger();
    menu->close();
    // The dock starts with the link and the separator; the new folder is the third item and goes
    // last.
    ASSERT_TRUE(waitUntil([&] { return items().size() == 3; }));
    EXPECT_EQ(*items().back().kind.stackName(), "Folder");
}

TEST_F(DockBarMenuTest, aRowsMenuIsItsOwnAndRemovingReachesTheDock) {
    DockItemWidget* row = nullptr;
    for (auto* child : bar_.findChildren<QWidget*>()) {
        // The row is recognised by its item's identifier, which tells the link from the separator.
        if (auto* item = dynamic_cast<DockItemWidget*>(child);
            item && item->rowID() == link_.id().uuidString()) {
            row = item;
        }
    }
    ASSERT_NE(row, nullptr);
    QMenu* menu = rightClick(*row);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(outline(*menu), "Open, -, Remove from Dock");
    findAction(*menu, "Remove from Dock")->trigger();
    menu->close();
    ASSERT_TRUE(waitUntil([&] { return items().size() == 1; }));
    EXPECT_TRUE(items().front().isSeparator());
}

TEST(QtDialogsTest, openPanelsAndTheRenameAlertAreSetUpAsAsked) {
    // The confirm button a person sees carries the prompt.
    const auto acceptButton = [](QFileDialog& dialog) {
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        // Without a button box or an Open button the text is empty, so the comparison fails
        // instead of a null pointer being followed.
        return buttons != nullptr && buttons->button(QDialogButtonBox::Open) != nullptr
                   ? buttons->button(QDialogButtonBox::Open)->text()
                   : QString();
    };
    QFileDialog dialog;
    QtDialogs::configure(dialog, DockContentsCard::iconPanel());
    EXPECT_EQ(dialog.windowTitle(), "Choose Replacement Icon");
    EXPECT_EQ(acceptButton(dialog), "Use Icon");
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog.nameFilters(), QStringList{"Images (*.png *.jpg *.jpeg *.tif *.tiff *.icns)"});

    const OpenPanelRequest apps = DockContentsCard::addAppPanel();
    // The same dialog is configured a second time, so the file mode, filters and prompt of the
    // icon panel must all be replaced.
    QtDialogs::configure(dialog, apps);
    EXPECT_EQ(acceptButton(dialog), "Add");
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(dialog.nameFilters(), QStringList{"Applications (*.desktop)"});
    EXPECT_EQ(dialog.directory().absolutePath(), QDir(QtDialogs::applicationsFolder()).absolutePath());

    TextFieldAlert rename{"Rename Dock", {"Rename", "Cancel"}, "Work"};
    const std::unique_ptr<QDialog> alert(QtDialogs::makeAlert(rename));
    auto* field = alert->findChild<QLineEdit*>("field");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "Work");
    EXPECT_EQ(field->size(), QSize(240, 24));
    const auto buttons = alert->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 2);
    for (auto* button : buttons) {
        // Neither Accepted (1) nor Rejected (0), so the click itself has to set the result; a
        // dialog's initial 0 would otherwise pass for Cancel.
        alert->setResult(-1);
        button->click();
        EXPECT_EQ(alert->result(), button->text() == "Rename" ? QDialog::Accepted : QDialog::Rejected);
    }
}

} // namespace
} // namespace korvane
