#pragma once

#include "Views/DockMenu.hpp"

#include <QPoint>

class QMenu;

namespace korvane {

// Draws a dock menu as a QMenu: one action per button (disabled where the entry is), a submenu
// per submenu, a separator per divider. Nothing is decided here. A chosen button's action runs on
// the next turn of the loop, once the menu has closed, so an action that closes the dock (or
// replaces the row the menu came from) never pulls the menu away under itself.
class QtDockMenu {
public:
    // A new top-level menu holding the entries; the caller owns it.
    static QMenu* build(const DockMenu& menu);
    // Opens the menu at `globalPos` and returns at once; the menu deletes itself once closed.
    // Nothing opens for a menu without entries.
    static QMenu* popup(const DockMenu& menu, QPoint globalPos);
};

} // namespace korvane
