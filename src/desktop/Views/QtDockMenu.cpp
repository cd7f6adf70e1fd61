/*
 * Turns a dock menu's entries into a QMenu tree by walking them recursively, and either hands the
 * tree to the caller or pops it up to delete itself.
 */
#include "Views/QtDockMenu.hpp"

#include "Views/LiteralText.hpp"

#include <QCoreApplication>
#include <QMenu>
#include <QMetaObject>

namespace korvane {
namespace {

void addEntries(QMenu& menu, const std::vector<DockMenu::Entry>& entries) {
    using Kind = DockMenu::Entry::Kind;
    for (const auto& entry : entries) {
        switch (entry.kind) {
        case Kind::divider:
            menu.addSeparator();
            break;
        case Kind::submenu: {
            QMenu* submenu = menu.addMenu(literalText(entry.title));
            submenu->setEnabled(entry.isEnabled);
            // Submenus nest to whatever depth the entries do; each belongs to its parent menu, so
            // deleting the top one frees them all.
            addEntries(*submenu, entry.entries);
            break;
        }
        case Kind::button: {
            QAction* action = menu.addAction(literalText(entry.title));
            action->setEnabled(entry.isEnabled);
            action->setProperty("destructive", entry.role == DockMenu::Entry::Role::destructive);
            // The action is copied into the lambda and then into a call queued on the application
            // object, not on the menu, so deleting the menu cannot cancel it or leave it dangling.
            QObject::connect(action, &QAction::triggered, QCoreApplication::instance(), [run = entry.action] {
                if (run) {
                    QMetaObject::invokeMethod(QCoreApplication::instance(), run, Qt::QueuedConnection);
                }
            });
            break;
        }
        }
    }
}

} // namespace

QMenu* QtDockMenu::build(const DockMenu& menu) {
    auto* qmenu = new QMenu();
    addEntries(*qmenu, menu.entries);
    return qmenu;
}

QMenu* QtDockMenu::popup(const DockMenu& menu, QPoint globalPos) {
    if (menu.entries.empty()) {
        return nullptr;
    }
    QMenu* qmenu = build(menu);
    // The returned pointer dangles once the menu has closed, so a caller that keeps it needs a
    // QPointer.
    qmenu->setAttribute(Qt::WA_DeleteOnClose);
    qmenu->popup(globalPos);
    return qmenu;
}

} // namespace korvane
