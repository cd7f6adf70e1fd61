#pragma once

#include "Foundation/Url.hpp"
#include "Foundation/Uuid.hpp"
#include "Models/DockItem.hpp"
#include "Platform/Workspace.hpp"
#include "Utilities/DockDisplayItems.hpp"
#include "Views/DockItemEdits.hpp"
#include "Views/DockMenu.hpp"

#include <functional>
#include <optional>
#include <string>

namespace korvane {

class AppIconOverrideStore;
class BundleInfo;
class Dialogs;
class DockPanelPresentation;
class DockRegistry;
class LoginItems;
class ShellHost;

// The dock bar's two context menus (the bar's background and a row's) and every action behind
// them. Menus are built afresh each time one opens, from the facts of that moment; each action
// changes the registry's current record of the dock by id, never the copy the bar was built with.
// A plain value of references to long-lived services: menus keep copies of it in their actions.
class DockBarMenus {
public:
    using Row = DockDisplayItems::Row;

    struct Services {
        DockRegistry& registry;
        DockPanelPresentation& presentation;
        AppIconOverrideStore& iconOverrides;
        Workspace& workspace;
        LoginItems& loginItems;
        const BundleInfo& bundle;
        Dialogs& dialogs;
        ShellHost& shell;
    };
    // Adds an item for a file the user picked, as a drop of that file would.
    using AddItem = std::function<void(const Url&)>;

    DockBarMenus(Services services, Uuid dockID, std::string dockName, AddItem addItem);

    DockMenu dockContextMenu() const;
    // A separator row's menu holds only its removal.
    DockMenu itemContextMenu(const Row& row) const;
    DockMenu separatorContextMenu(const Row& row) const;

    // "Add App…": the picker, then one new item per chosen application, in the picker's order.
    void addApp() const;
    void addSeparator() const;
    void renameDock() const;
    void deleteDock() const;
    void pinRunningApp(const Url& url) const;
    // Only korvane itself can be made to open at login from a dock.
    bool isOpenAtLogin(const Url& url) const;
    void toggleOpenAtLogin(const Url& url) const;
    void revealInFinder(const Url& url) const;
    // The running application with the bundle's identifier.
    std::optional<RunningApplication> runningApp(const Url& url) const;
    void showAllWindows(const Url& url) const;
    void hideApp(const Url& url) const;
    void quitApp(const Url& url) const;
    // An application's new icon belongs to the application, in every dock; anything else keeps
    // the chosen file's bytes in the item itself. An image too large for an icon, or for the dock
    // to be saved with it, is refused (the user is told, see CustomIconChoice).
    void replaceIcon(const DockItem& item) const;
    void resetIcon(const DockItem& item) const;

private:
    void appendApplicationSection(const DockItem& item, const Row& row, const Url& url,
                                  std::vector<DockMenu::Entry>& out) const;
    void appendPinnedSection(const Row& row, const DockItem& item, std::vector<DockMenu::Entry>& out) const;

    Services services_;
    Uuid dockID_;
    // The name the bar was built with: what the rename field starts from.
    std::string dockName_;
    DockItemEdits edits_;
    AddItem addItem_;
};

} // namespace korvane
