#pragma once

#include "Foundation/Color.hpp"
#include "Foundation/Geometry.hpp"
#include "Models/DockItem.hpp"
#include "Models/DockWidget.hpp"
#include "Platform/Image.hpp"
#include "Platform/SymbolName.hpp"
#include "Utilities/DockEdgeLayout.hpp"
#include "Utilities/RoundedRectangle.hpp"
#include "Views/DropShadow.hpp"
#include "Views/SeparatorView.hpp"
#include "Views/ThemeColorScheme.hpp"

#include <optional>
#include <string>
#include <vector>

namespace korvane {

// Everything the dock bar's widget draws for one frame, decided by DorezOrozView::layout(). All
// rectangles are in the view's own coordinates: origin at the top left of the panel's content,
// y growing downward. The widget only reads it.
struct DockBarLayout {
    // What an empty dock shows inside its bar.
    struct EmptyState {
        static constexpr const char* symbolName = namedSymbol("plus.app");
        static constexpr double symbolSize = 20; // light weight, tertiary colour
        static constexpr const char* text = "Drop apps here";
        static constexpr double textSize = 11; // regular weight, secondary colour
        static constexpr double spacing = 5;
        static constexpr const char* accessibilityLabel = "Empty dock. Drop apps here.";
        Rect frame;
        bool operator==(const EmptyState&) const = default;
    };

    // The button a collapsed dock shows in place of its bar.
    struct CollapseButton {
        static constexpr const char* symbolName = namedSymbol("dock.rectangle");
        Rect frame;
        // Medium weight.
        double symbolSize = 0;
        // Absent: the primary label colour.
        std::optional<Color> symbolColor;
        // The dock's name while the button's tooltip shows; placed against `frame` with
        // DockItemTooltip, as an item's is against its icon.
        std::optional<std::string> tooltip;
        std::string accessibilityLabel;
        // Of the ring in the system accent colour that shows while a drag is over the dock.
        double ringOpacity = 0;
        bool operator==(const CollapseButton&) const = default;
    };

    // An item cell, before the row's own transform.
    struct Cell {
        // The S × S block the icon and the badges are laid out in.
        Rect blockFrame;
        // Where the icon is drawn: the block scaled about its anchor and moved by the bounce.
        Rect iconFrame;
        // Empty until resolved: draw nothing, or a generic icon.
        Image icon;
        std::optional<std::string> badgeText;
        std::optional<std::string> folderBadgeText;
        Color folderBadgeColor;
        // The badges' top-trailing corner.
        Point badgeTopTrailing;
        // The running dot's circle, when it shows, about its centre, where it comes and goes.
        std::optional<Rect> runningDot;
        Point runningDotCentre;
        Color runningDotColor;
        // Of the whole dot, its shadow included: below 1 while it comes or goes.
        double runningDotOpacity = 1;
        // The hover tooltip while it shows; placed against blockFrame with DockItemTooltip.
        struct Tooltip {
            std::string text;
            double opacity = 1;
            double scale = 1;
            bool operator==(const Tooltip&) const = default;
        };
        std::optional<Tooltip> tooltip;
        std::string accessibilityLabel;
        bool operator==(const Cell&) const = default;
    };

    struct Separator {
        SeparatorView view;
        // The capsule's frame, centred in the row's slot.
        Rect frame;
        bool operator==(const Separator&) const = default;
    };

    struct Row {
        enum class Kind { item, widget, separator };

        Row(std::string id, DockItem item) : id(std::move(id)), item(std::move(item)) {}

        // Stable across records: the key of the widget that draws the row.
        std::string id;
        Kind kind = Kind::item;
        // The row's slot along the bar; the cell is centred in it.
        Rect frame;
        DockItem item;
        std::optional<DockWidget> widget;
        bool isHovered = false;
        // Higher rows are drawn above lower ones: the hovered row overlaps its neighbours.
        int zIndex = 0;
        // The whole row's look: running extras are a little faded, a row dragged out of the dock
        // fades and shrinks about its centre and follows the pointer.
        double opacity = 1;
        double scale = 1;
        Size offset;
        // The ring while a drag of files is over the row, in the palette's accent colour, round
        // what the row shows: a cell's icon block, a widget's tile.
        std::optional<RoundedRectangle> dropRing;
        Rect dropRingFrame;
        Color dropRingColor;
        // A stack's popover is open (its arrow on DockBarLayout::folderArrowEdge).
        bool isFolderPresented = false;
        std::optional<Cell> cell;
        std::optional<Separator> separator;
        // A widget row's tile, centred in the row's slot: as long as the widget's span, one icon
        // thick.
        std::optional<Rect> widgetTile;
        bool operator==(const Row&) const = default;

        // Whether this row and `other` are drawn alike but for their running dots: while a dot
        // comes or goes, only its own pixels change.
        bool differsOnlyInRunningDot(const Row& other) const {
            if (!cell || !other.cell || *this == other) {
                return false;
            }
            Row same = *this;
            same.cell->runningDot = other.cell->runningDot;
            same.cell->runningDotOpacity = other.cell->runningDotOpacity;
            return same == other;
        }
    };

    // The panel's content size this layout fills.
    Size viewSize;
    // The bar's chrome (or the collapse button's), its shape and shadow.
    Rect barFrame;
    RoundedRectangle chrome;
    DropShadow shadow;
    // The room kept for magnified icons on the bar's inner side.
    Rect spacerFrame;
    // Where the dock takes the pointer: the whole content (the bar and the room beside it, or the
    // collapse button), within the view. The shadow outside it lets the pointer through.
    Rect hitFrame;
    // Opacity of the bar's ring in the system accent colour; 0 while no drag is over the dock.
    double dropRingOpacity = 0;
    std::optional<EmptyState> emptyState;
    std::optional<CollapseButton> collapseButton;
    // The rows that can show in the view, in the bar's order; those of a bar longer than its view
    // that lie wholly beyond it are left out.
    std::vector<Row> rows;
    // The colour scheme the whole content is drawn in.
    ThemeColorScheme colorScheme;
    DockEdge folderArrowEdge = DockEdge::top;
    // Applies to everything drawn: below 1 while the content fades in after collapsing or expanding.
    double contentOpacity = 1;
    // Something still moves: draw again on the next frame.
    bool isAnimating = false;
    // Something moves besides running dots coming and going. When nothing does, the next frame is
    // this layout with its dots stepped (DorezOrozView::stepRunningDots), and a slower pace shows
    // a fading dot as well.
    bool movesBesidesRunningDots = false;

    // Equal layouts draw the same.
    bool operator==(const DockBarLayout&) const = default;
};

} // namespace korvane
