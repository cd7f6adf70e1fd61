/*
 * Labels an item by its kind and turns a chosen file into its new icon. replaceIcon() has the
 * override store read the file, then applies the image against the working copy as it is at that
 * moment. An item that comes back changed goes out through `onChange`; the row's own `item` is not
 * updated.
 */
#include "Views/Settings/DockItemEditorRow.hpp"

#include "Views/CustomIconChoice.hpp"
#include "Views/Settings/DockContentsCard.hpp"

#include <utility>

namespace korvane {

DockItemEditorRow::DockItemEditorRow(DockItem item, std::function<void()> onRemove,
                                     std::function<void(const DockItem&)> onChange,
                                     AppIconOverrideStore& iconOverrides, Dialogs& dialogs, CurrentDock dock)
    : item(std::move(item))
    , onRemove(std::move(onRemove))
    , onChange(std::move(onChange))
    , iconOverrides(iconOverrides)
    , dialogs_(dialogs)
    , dock_(std::move(dock)) {}

std::string DockItemEditorRow::itemKindLabel() const {
    using Tag = DockItem::Kind::Tag;
    switch (item.kind.tag()) {
    case Tag::app:
        return "Application";
    case Tag::file:
        return "File";
    case Tag::url:
        return "Link";
    case Tag::stack:
        return "App Folder";
    case Tag::widget:
        // Dereferencing widget() relies on the tag just matched.
        return item.kind.widget()->displayName();
    case Tag::separator:
        return "Separator";
    }
    return {};
}

void DockItemEditorRow::replaceIcon() const {
    const auto files = dialogs_.runOpenPanel(DockContentsCard::iconPanel());
    if (files && !files->empty()) {
        replaceIcon(files->front());
    }
}

void DockItemEditorRow::replaceIcon(const Url& file) const {
    // The callback takes a copy of the row, since the row may be gone when the file has been read.
    // The copy still refers to the same store and dialogs, which must outlive the read.
    iconOverrides.readIconFile(file, [row = *this, file](const ImageFile& read) {
        const DockConfiguration* dock = row.dock_();
        if (dock == nullptr) {
            return;
        }
        if (const auto changed =
                CustomIconChoice::apply(row.iconOverrides, *dock, row.item, file, read, row.dialogs_)) {
            row.onChange(*changed);
        }
    });
}

} // namespace korvane
