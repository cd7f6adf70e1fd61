/*
 * Builds the context menus of a dock and of its rows, and carries out the commands chosen from
 * them. Each menu action holds a copy of this object, so it can run after the one that built the
 * menu is gone, as long as the services behind it still exist. Item changes go through the edits
 * helper, while renaming and deleting act on the registry directly. Commands for a running
 * application look it up by bundle identifier at the moment they are chosen. Renaming and
 * replacing an icon wait on the user or on a file, so they read the dock's record again before
 * writing.
 */
#include "Views/DockBarMenus.hpp"

#include "Foundation/FileIO.hpp"
#include "Foundation/Logger.hpp"
#include "Platform/BundleInfo.hpp"
#include "Platform/Dialogs.hpp"
#include "Platform/LoginItems.hpp"
#include "Platform/ShellHost.hpp"
#include "Services/AppIconOverrideStore.hpp"
#include "Services/DockRegistry.hpp"
#include "Views/CustomIconChoice.hpp"
#include "Views/DockPanelPresentation.hpp"
#include "Views/Settings/DockContentsCard.hpp"

#include <algorithm>

namespace korvane {
namespace {

using Entry = DockMenu::Entry;

DockItem newItem(DockItem::Kind kind) {
    return DockItem(std::move(kind), std::nullopt, std::nullopt);
}

// Gives a copy of the record, or nullopt once the dock has been deleted. A caller that changes the
// copy has to write it back itself.
std::optional<DockConfiguration> currentRecord(const DockRegistry& registry, const Uuid& id) {
    const auto& docks = *registry.docks;
    const auto it = std::find_if(docks.begin(), docks.end(), [&](const auto& d) { return d.id() == id; });
    return it == docks.end() ? std::nullopt : std::optional(*it);
}

} // namespace

// The name is copied into dockName_ and then moved into edits_. Members are initialised in the
// order the class declares them, so dockName_ has to stay declared before edits_, or it would copy
// a string already moved from.
DockBarMenus::DockBarMenus(Services services, Uuid dockID, std::string dockName, AddItem addItem)
    : services_(services)
    , dockID_(dockID)
    , dockName_(dockName)
    , edits_(services.registry, dockID, std::move(dockName))
    , addItem_(std::move(addItem)) {}

DockMenu DockBarMenus::dockContextMenu() const {
    const DockBarMenus self = *this;
    std::vector<Entry> widgets;
    for (const auto& widget : DockWidget::allInsertable()) {
        // The widget is captured by value, because the action runs long after the loop variable is
        // gone.
        widgets.push_back(Entry::button(widget.displayName(), [self, widget] {
            self.edits_.appendItem(newItem(DockItem::Kind::widget(widget)));
        }));
    }
    return {{
        Entry::button("Add App…", [self] { self.addApp(); }),
        Entry::button("Add App Folder",
                      [self] { self.edits_.appendItem(newItem(DockItem::Kind::stack("Folder"))); }),
        Entry::submenu("Add Widget", std::move(widgets)),
        Entry::button("Add Separator", [self] { self.addSeparator(); }),
        Entry::divider(),
        Entry::button("Rename…", [self] { self.renameDock(); }),
        Entry::divider(),
        Entry::button(
            "Delete Dock", [self] { self.deleteDock(); }, Entry::Role::destructive),
    }};
}

DockMenu DockBarMenus::itemContextMenu(const Row& row) const {
    if (row.isSeparator()) {
        return separatorContextMenu(row);
    }
    const DockBarMenus self = *this;
    const DockItem item = row.dockItem();
    const bool running = item.isRunning();
    std::vector<Entry> out;
    // This case comes first so that a running row gets the application commands, whatever its
    // kind. A row that runs but has no bundle URL falls through to the plain cases, and a widget
    // that is neither running nor a folder gets nothing from this chain, only what the pinned
    // section adds.
    if (const auto url = row.bundleURL(); running && url) {
        appendApplicationSection(item, row, *url, out);
    } else if (item.isFolder()) {
        // Opening works by setting shared presentation state. Only the item's id is captured, so
        // the action carries no old copy of the folder's contents.
        out.push_back(Entry::button(
            "Open Folder", [self, id = item.id()] { self.services_.presentation.openFolderItemID = id; }));
    } else if (!item.widget()) {
        out.push_back(Entry::button("Open", [item] { item.launch(); }));
    }
    // A row that cannot be removed ends here, without the icon and removal commands.
    if (row.isRemovable()) {
        appendPinnedSection(row, item, out);
    }
    return {std::move(out)};
}

void DockBarMenus::appendApplicationSection(const DockItem& item, const Row& row, const Url& url,
                                            std::vector<Entry>& out) const {
    const DockBarMenus self = *this;
    // A running folder or widget skips both Open and its divider, so its menu starts with Options
    // and not with a stray line.
    if (!item.isFolder() && !item.widget()) {
        out.push_back(Entry::button("Open", [item] { item.launch(); }));
        out.push_back(Entry::divider());
    }
    std::vector<Entry> options;
    if (row.isEphemeralRunning()) {
        options.push_back(Entry::button("Keep in Dock", [self, url] { self.pinRunningApp(url); }));
    }
    // Decided as the menu opens, not refreshed while it stays open.
    options.push_back(Entry::button(isOpenAtLogin(url) ? "Remove from Login Items" : "Open at Login",
                                    [self, url] { self.toggleOpenAtLogin(url); }));
    options.push_back(Entry::button("Show in Finder", [self, url] { self.revealInFinder(url); }));
    out.push_back(Entry::submenu("Options", std::move(options)));
    out.push_back(Entry::button("Show All Windows", [self, url] { self.showAllWindows(url); }));
    out.push_back(Entry::button("Hide", [self, url] { self.hideApp(url); }));
    out.push_back(Entry::divider());
    out.push_back(Entry::button("Quit", [self, url] { self.quitApp(url); }));
}

void DockBarMenus::appendPinnedSection(const Row& row, const DockItem& item, std::vector<Entry>& out) const {
    const DockBarMenus self = *this;
    const bool running = item.isRunning();
    // Offered only while the item is not running: a running row with a bundle URL already has Show
    // in Finder in its Options submenu.
    if (item.fileURL() && !running) {
        out.push_back(Entry::divider());
        out.push_back(Entry::button("Reveal in Finder", [item] { item.revealInFinder(); }));
    }
    if (item.kind.tag() == DockItem::Kind::Tag::app) {
        out.push_back(Entry::divider());
        out.push_back(Entry::button("Replace Icon…", [self, item] { self.replaceIcon(item); }));
        const auto bundleID = item.bundleID();
        // A custom icon can sit in two places, on the item itself or in the override store under
        // its bundle identifier. Either one is enough to offer the reset, and resetIcon clears
        // both. An item without an identifier is judged by its own data alone.
        if (item.customIconData || (bundleID && services_.iconOverrides.hasOverride(*bundleID))) {
            out.push_back(Entry::button("Reset Icon", [self, item] { self.resetIcon(item); }));
        }
    }
    out.push_back(Entry::divider());
    out.push_back(Entry::button(
        "Remove from Dock", [self, row] { self.edits_.removeRow(row); }, Entry::Role::destructive));
}

DockMenu DockBarMenus::separatorContextMenu(const Row& row) const {
    const DockBarMenus self = *this;
    Entry remove = Entry::button(
        "Remove Separator", [self, row] { self.edits_.removeRow(row); }, Entry::Role::destructive);
    // The separator before the running applications belongs to no item: nothing to remove.
    remove.isEnabled = row.isRemovable();
    // The entry is disabled rather than left out, so the menu is never empty.
    return {{std::move(remove)}};
}

void DockBarMenus::addApp() const {
    services_.shell.activateIgnoringOtherApps();
    const auto urls = services_.dialogs.runOpenPanel(DockContentsCard::addAppPanel());
    if (!urls) {
        return;
    }
    // Each chosen file goes to the callback given at construction, which decides how it becomes an
    // item. No value from the panel means nothing is added.
    for (const auto& url : *urls) {
        addItem_(url);
    }
}

void DockBarMenus::addSeparator() const {
    edits_.appendItem(newItem(DockItem::Kind::separator()));
}

void DockBarMenus::renameDock() const {
    TextFieldAlert alert;
    alert.messageText = "Rename Dock";
    alert.buttons = {"Rename", "Cancel"};
    alert.fieldText = dockName_;
    const auto name = services_.dialogs.runTextFieldAlert(alert);
    if (!name) {
        return;
    }
    // Read again after the alert: the dock may have changed, or gone, while it was open.
    auto current = currentRecord(services_.registry, dockID_);
    if (!current) {
        return;
    }
    // Only the name changes on the freshly read record. updateDock takes the whole record, so
    // writing back one read before the alert would undo edits made while it was open.
    current->name = *name;
    services_.registry.updateDock(*current);
}

void DockBarMenus::deleteDock() const {
    services_.registry.removeDock(dockID_);
}

// The application becomes an ordinary item appended through the same path as any other new item.
void DockBarMenus::pinRunningApp(const Url& url) const {
    edits_.appendItem(newItem(DockItem::Kind::app(url)));
}

// Can be true only for the application this code runs in, recognised by comparing bundle
// identifiers. Any other application, or one without an identifier, gives false and so gets the
// label "Open at Login".
bool DockBarMenus::isOpenAtLogin(const Url& url) const {
    const auto identifier = services_.workspace.bundleIdentifier(url);
    const auto own = services_.bundle.bundleIdentifier();
    if (!identifier || !own || *identifier != *own) {
        return false;
    }
    return services_.loginItems.mainAppStatus() == ServiceStatus::enabled;
}

// An application without an identifier is ignored silently, while one other than this application
// only gets a beep, because the login item calls act on the main application alone.
void DockBarMenus::toggleOpenAtLogin(const Url& url) const {
    const auto identifier = services_.workspace.bundleIdentifier(url);
    if (!identifier) {
        return;
    }
    const auto own = services_.bundle.bundleIdentifier();
    if (!own || *identifier != *own) {
        services_.dialogs.beep();
        return;
    }
    LoginItems& items = services_.loginItems;
    // The status is read again at the click and not taken from the menu's label, so the command
    // flips the state as it is now, even if it changed while the menu was open.
    const auto error =
        items.mainAppStatus() == ServiceStatus::enabled ? items.unregisterMainApp() : items.registerMainApp();
    if (error) {
        Logger::dock().error("Failed to toggle login item: %s", *error);
    }
}

void DockBarMenus::revealInFinder(const Url& url) const {
    services_.workspace.activateFileViewerSelectingUrls({url});
}

// Matches on the bundle identifier and not on the location, so a copy of the application started
// from another folder counts too. With several matches, the first one the workspace lists is used.
std::optional<RunningApplication> DockBarMenus::runningApp(const Url& url) const {
    const auto identifier = services_.workspace.bundleIdentifier(url);
    if (!identifier) {
        return std::nullopt;
    }
    for (const auto& app : services_.workspace.runningApplications()) {
        if (app.bundleIdentifier == identifier) {
            return app;
        }
    }
    return std::nullopt;
}

void DockBarMenus::showAllWindows(const Url& url) const {
    // The application may have quit since the menu opened; the lookup then finds nothing and the
    // command does nothing. Hide and Quit behave the same way.
    if (const auto app = runningApp(url)) {
        services_.workspace.activateAllWindows(*app);
    }
}

void DockBarMenus::hideApp(const Url& url) const {
    if (const auto app = runningApp(url)) {
        services_.workspace.hideApplication(*app);
    }
}

void DockBarMenus::quitApp(const Url& url) const {
    if (const auto app = runningApp(url)) {
        services_.workspace.terminate(*app);
    }
}

void DockBarMenus::replaceIcon(const DockItem& item) const {
    services_.shell.activateIgnoringOtherApps();
    const auto urls = services_.dialogs.runOpenPanel(DockContentsCard::iconPanel());
    // The empty check protects the front() calls below. Only the first chosen file is used.
    if (!urls || urls->empty()) {
        return;
    }
    // Menus live as long as the dock's services do; the record is the one current once the file
    // has been read.
    services_.iconOverrides.readIconFile(urls->front(), [services = services_, dockID = dockID_,
                                                         edits = edits_, item,
                                                         file = urls->front()](const ImageFile& read) {
        // The dock may have been deleted while the file was being read, and then the chosen icon
        // is dropped.
        const auto dock = currentRecord(services.registry, dockID);
        if (!dock) {
            return;
        }
        // The dock is written to only when the choice yields a changed item; an empty result
        // leaves it as it was.
        if (const auto changed =
                CustomIconChoice::apply(services.iconOverrides, *dock, item, file, read, services.dialogs)) {
            edits.replacePinnedItem(*changed);
        }
    });
}

void DockBarMenus::resetIcon(const DockItem& item) const {
    // The override is removed by bundle identifier, not by item, so it no longer applies to other
    // items with the same identifier either.
    if (const auto bundleID = item.bundleID()) {
        services_.iconOverrides.removeIcon(*bundleID);
    }
    // The item is const, so the icon data is cleared on a copy, which then replaces the pinned
    // item. This also runs without a bundle identifier, when the icon could only have been stored
    // on the item.
    DockItem changed = item;
    changed.customIconData.reset();
    edits_.replacePinnedItem(changed);
}

} // namespace korvane
