#pragma once

#include "Foundation/Url.hpp"
#include "Models/DockConfiguration.hpp"
#include "Models/DockItem.hpp"
#include "Platform/Dialogs.hpp"
#include "Services/AppIconOverrideStore.hpp"

#include <functional>
#include <string>

namespace korvane {

// One row of the dock editor's item list, for one top-level item of the working copy: its icon
// (resolved from the item itself), its label over itemKindLabel(), the "Icon…" button of an
// application and the remove button. DockEditorView makes it; the host's row widget draws it and
// hands it the clicks on its buttons.
class DockItemEditorRow {
public:
    // The working copy as the editor holds it once a chosen icon's file has been read; null when
    // the editor has gone by then.
    using CurrentDock = std::function<const DockConfiguration*()>;

    DockItemEditorRow(DockItem item, std::function<void()> onRemove,
                      std::function<void(const DockItem&)> onChange, AppIconOverrideStore& iconOverrides,
                      Dialogs& dialogs, CurrentDock dock);

    DockItem item;
    // Takes the item out of the working copy.
    std::function<void()> onRemove;
    // Puts a changed copy of the item back into the working copy.
    std::function<void(const DockItem&)> onChange;
    // Where an application's replacement icon goes.
    AppIconOverrideStore& iconOverrides;

    // "Application", "File", "Link", "App Folder", the widget's name, or "Separator".
    std::string itemKindLabel() const;
    // The "Icon…" button, for applications only.
    bool showsIconButton() const { return item.kind.tag() == DockItem::Kind::Tag::app; }
    // "Icon…": the icon in the file chosen in the icon chooser; cancelling changes nothing.
    // The file is read off the main thread: the change comes on a later turn.
    void replaceIcon() const;
    // An application with a bundle identifier gets the icon for all its items through the
    // override store (the dock's record is not changed); any other application keeps the file's
    // bytes as its own image. An unreadable file changes nothing, and neither does an image too
    // large for an icon, or for the dock to be saved with it (the user is told, see
    // CustomIconChoice).
    void replaceIcon(const Url& file) const;

private:
    Dialogs& dialogs_;
    CurrentDock dock_;
};

} // namespace korvane
