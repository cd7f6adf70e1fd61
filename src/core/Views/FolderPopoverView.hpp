#pragma once

#include "Foundation/Color.hpp"
#include "Foundation/Scheduler.hpp"
#include "Models/DockItem.hpp"
#include "Models/DockStyle.hpp"
#include "Platform/ItemProvider.hpp"
#include "Views/ChildItemAction.hpp"
#include "Views/FolderCell.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

// The popover of a stack: its editable name, the number of its children, a grid of four columns
// of the children (or a hint while there are none), drops of files and applications that become
// children, and each child's actions. It never saves: every change is handed up as the whole
// changed stack through `onUpdate`, built on the stack as the dock holds it when the change is
// made (`currentItem`), so a drop, a rename and a removal that land one after another all stay.
class FolderPopoverView {
public:
    using UpdateHandler = std::function<void(const DockItem&)>;
    // The stack as the dock's record holds it now; nullopt once the dock or the stack is gone.
    using CurrentItem = std::function<std::optional<DockItem>()>;

    static constexpr int columnCount = 4;
    static constexpr double columnSpacing = 8;
    // Room beside a child's icon in its column.
    static constexpr double columnPadding = 8;
    static constexpr double rowSpacing = 10;
    static constexpr double padding = 14;
    static constexpr double sectionSpacing = 10;
    static constexpr double cellSpacing = 4;
    static constexpr double labelFontSize = 9;
    static constexpr double dropRingCornerRadius = 10;
    static constexpr double dropRingLineWidth = 1.5;
    static constexpr double dropRingOpacity = 0.85;

    // The row above the grid: the name field and, in the secondary colour, the number of children.
    struct Header {
        static constexpr const char* placeholder = "Folder name";
        static constexpr double nameFontSize = 13;  // semibold
        static constexpr double countFontSize = 11; // digits of one width
        std::string count;
        bool operator==(const Header&) const = default;
    };
    // The hint shown in place of the grid while the stack has no children: secondary colour,
    // centred.
    struct EmptyState {
        static constexpr const char* text = "Drop apps or files here.";
        static constexpr double fontSize = 11;
        static constexpr double minimumHeight = 64;
        bool operator==(const EmptyState&) const = default;
    };
    // The grid's columns: `count` of a fixed `width`, `spacing` apart.
    struct Columns {
        int count;
        double width;
        double spacing;
        bool operator==(const Columns&) const = default;
    };

    // Without `currentItem`, changes build on `item`.
    FolderPopoverView(DockItem item, DockStyle style, UpdateHandler onUpdate, CurrentItem currentItem = {});

    DockItem item;
    DockStyle style;
    UpdateHandler onUpdate;
    CurrentItem currentItem;
    // A drag of files or applications hovers over the popover.
    bool isDropTargeted = false;
    // The name field's text.
    std::string nameDraft;

    // ---- what the popover shows ----
    const std::vector<DockItem>& children() const { return item.children; }
    std::string folderName() const;
    Header header() const { return {std::to_string(children().size())}; }
    // Present while the stack has no children.
    std::optional<EmptyState> emptyState() const;
    // The side of a child's icon.
    double cellSize() const;
    Columns columns() const { return {columnCount, cellSize() + columnPadding, columnSpacing}; }
    // One cell per child, in order, each with its icon still to be resolved.
    std::vector<FolderCell> cells() const;
    // Fixed; the height follows the content.
    double popoverWidth() const;
    // The ring drawn around the popover while a drag hovers; none otherwise.
    std::optional<Color> dropRingColor() const;

    // ---- what the user does ----
    // The popover comes on screen: the field shows the stack's name.
    void appear() { nameDraft = folderName(); }
    // Return in the name field: renames the stack to the field's text, trimmed; an empty name is
    // ignored.
    void commitName();
    // A drop: refused (false) unless some provider offers a file; the files become children once
    // every load has completed, on a later turn of `loop`.
    bool receive(const std::vector<std::shared_ptr<ItemProvider>>& providers, Scheduler& loop);
    // New children for the URLs the stack does not hold yet; saved also when there are none.
    void append(const std::vector<Url>& urls);
    void remove(const DockItem& child);

    // A child's context menu, in order: "Open", "Reveal in Finder" (only for a child that is a
    // file or an application), "Remove" (destructive).
    using CellAction = ChildItemAction;
    struct MenuEntry {
        CellAction action;
        std::string title;
    };
    static std::vector<MenuEntry> menu(const DockItem& child);
    // A click opens the child; the popover stays.
    void perform(CellAction action, const DockItem& child);
    // What dragging a child out carries: its file; nothing for a child without one.
    static std::optional<Url> dragOutURL(const DockItem& child) { return child.fileURL(); }

private:
    // What a change needs, copied so that a drop still lands after this value has gone.
    struct Target {
        DockItem item;
        UpdateHandler onUpdate;
        CurrentItem currentItem;

        std::optional<DockItem> read() const;
        void commit(const DockItem& changed) const;
        void append(const std::vector<Url>& urls) const;
        void remove(const Uuid& child) const;
    };
    Target target() const { return {item, onUpdate, currentItem}; }
};

} // namespace korvane
