#pragma once

#include "Foundation/Color.hpp"
#include "Foundation/Scheduler.hpp"
#include "Models/DockItem.hpp"
#include "Models/DockStyle.hpp"
#include "Platform/ItemProvider.hpp"
#include "Platform/SymbolName.hpp"
#include "Utilities/DockEdgeLayout.hpp"
#include "Views/ChildItemAction.hpp"
#include "Views/Widgets/DockWidgetTooltip.hpp"
#include "Views/Widgets/ShelfFileIcon.hpp"
#include "Views/Widgets/TileIcons.hpp"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

// The shelf tile: files dragged onto it stay there as references (the children of its own widget
// item, oldest first), shown as a small stack of icons and listed in a popover from which each can
// be opened, revealed, dragged out or removed. Nothing is copied, moved or opened by staging.
// Every change is handed up as the whole changed item through `onUpdate`.
class ShelfWidgetView {
public:
    // How many children a shelf keeps: the oldest go first when more arrive.
    static constexpr std::size_t capacity = 12;

    using UpdateHandler = std::function<void(const DockItem&)>;
    // The shelf item as the dock's record holds it now; nullopt when the dock or the shelf has
    // gone from it.
    using CurrentItem = std::function<std::optional<DockItem>()>;

    // Which edge of the tile carries the popover's arrow, so the popover opens away from the
    // screen edge.
    enum class ArrowEdge { top, leading, bottom, trailing };

    // `currentItem` is read whenever a change is made, so that a change builds on what the record
    // holds then (another drop or removal may have landed meanwhile); without one, changes build
    // on `item`.
    ShelfWidgetView(DockItem item, DockStyle style, DockEdge edge, UpdateHandler onUpdate,
                    CurrentItem currentItem = {});

    DockItem item;
    DockStyle style;
    DockEdge edge;
    UpdateHandler onUpdate;
    CurrentItem currentItem;
    // True while a drag of files hovers over the tile: the background lights up.
    bool isDropTargeted = false;
    bool showsContents = false;
    // The system's reduce-motion setting: the highlight then changes without animation.
    bool reduceMotion = false;

    // ---- what the tile shows ----
    // The children that are files or applications, oldest first.
    std::vector<DockItem> files() const;
    // The newest three files; the oldest of them is drawn on top.
    std::vector<DockItem> stackedFiles() const;
    std::size_t overflowCount() const;
    double stackedIconSize() const;
    // Negative: neighbouring icons overlap.
    double stackSpacing() const;
    // Between the stack and the overflow label.
    double contentSpacing() const;
    // Where the stacked icons lie in a tile of `bounds` (y downward), in the order of
    // stackedFiles(), and the overflow label after them; the whole centred in the tile's content.
    struct StackLayout {
        std::vector<Rect> icons;
        Rect overflow;
        // The index in stackedFiles() of the icon at `point`, the one on top where icons overlap.
        std::optional<std::size_t> indexAt(Point point) const;
    };
    // `overflowWidth`: the overflow label's width in its font, as the tile measures it.
    StackLayout stackLayout(const Rect& bounds, double overflowWidth) const;
    // The empty shelf says what it is for over the whole tile; otherwise the icon under the
    // pointer names its file.
    std::optional<DockWidgetTooltip::Tip> tooltipAt(const StackLayout& layout, const Rect& bounds,
                                                    Point point) const;
    // Stacking order of the icon at `index` of stackedFiles(): higher is drawn above.
    int stackingOrder(std::size_t index) const;
    std::string overflowText() const;
    double overflowFontSize() const;
    double emptyTrayFontSize() const;
    ArrowEdge popoverArrowEdge() const;
    std::string accessibilityLabel() const;
    // "3 of 12".
    std::string popoverCountText() const;
    // Seconds the drop highlight takes to come and go.
    double highlightAnimationDuration() const;

    static constexpr const char* emptyTraySymbol = namedSymbol("tray");
    static constexpr const char* emptyTrayTooltip = "Drag files from Finder here to stage them.";
    static constexpr const char* popoverHint = "Drag files from Finder onto the shelf to stage them here.";
    static constexpr double emptyTrayOpacity = 0.55;
    static constexpr double popoverWidth = 290;
    static constexpr double popoverListMaxHeight = 240;
    static constexpr double fileRowIconSize = 20;
    static constexpr const char* popoverTitle = "Shelf";
    static constexpr const char* clearAllTitle = "Clear All";

    // The buttons at the end of a file row in the popover, in this order.
    using FileAction = ChildItemAction;
    struct FileActionButton {
        FileAction action;
        const char* symbol;
        const char* tooltip;
    };
    static constexpr std::array<FileActionButton, 3> fileActions{{
        {FileAction::open, namedSymbol("arrow.up.forward.app"), "Open"},
        {FileAction::reveal, namedSymbol("folder"), "Reveal in Finder"},
        {FileAction::remove, namedSymbol("xmark.circle.fill"), "Remove from Shelf"},
    }};
    // The popover lists the files with "Clear All" under them; an empty shelf shows the hint.
    bool popoverListsFiles() const { return !files().empty(); }

    // The tile came on screen: the stacked files' icons are resolved and kept for drawing.
    void appear();
    // This view, made for a new record, takes the place of `previous`: the view-local flags and
    // the kept icons carry on, resolved again only where the stacked files differ.
    void carryOn(ShelfWidgetView& previous);
    // The kept icon of the file at `index` of stackedFiles(); empty until the tile has appeared.
    Image stackedIcon(std::size_t index) const;
    // The tile's stack: stackedFiles() with their kept icons.
    std::vector<ShelfFileIcon> stackedIcons() const;
    // A file at the head of its row in the popover.
    static ShelfFileIcon fileRowIcon(const DockItem& child);

    // ---- what the user does ----
    // A click toggles the popover.
    void click() { showsContents = !showsContents; }
    // Takes a drop. Refused (false) when no provider offers a file URL; otherwise the loads start
    // and the files are staged once all of them have completed, on a later turn of `loop`.
    bool receive(const std::vector<std::shared_ptr<ItemProvider>>& providers, Scheduler& loop);
    // A dropped item's file location: a URL, or data or text naming one; none otherwise.
    static std::optional<Url> url(const ItemProvider::Item& loaded);
    // Stages new files after the record's current children, skipping those already there.
    void append(const std::vector<Url>& urls);
    void remove(const DockItem& child);
    // Empties the shelf and closes the popover.
    void clearAll();
    // A file row's button: opens the file (an application is opened and activated), shows it in
    // the file manager, or takes it off the shelf (the popover stays open).
    void perform(FileAction action, const DockItem& child);

private:
    // What a change needs, copied so that a drop still lands after this view value has been
    // rebuilt or destroyed.
    struct Target {
        DockItem item;
        UpdateHandler onUpdate;
        CurrentItem currentItem;

        std::optional<DockItem> read() const;
        void commit(const DockItem& base, std::vector<DockItem> children) const;
        void append(const std::vector<Url>& urls) const;
    };
    Target target() const { return {item, onUpdate, currentItem}; }

    std::unique_ptr<TileIcons> icons_;
};

} // namespace korvane
