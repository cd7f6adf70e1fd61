#pragma once

#include "Foundation/Date.hpp"
#include "Utilities/Spring.hpp"
#include "Views/DockBarLayout.hpp"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

// The dock bar's two animations, kept across the views of one panel: when the list of rows
// changes (a row added, removed or moved) the rows that stay slide from where they were drawn to
// their new place along the bar and new rows fade in, on the rows spring; when the dock collapses
// to its button or expands to its bar the new content fades in on the collapse spring. Each is a
// function of the time since the change; with reduce motion on, every change shows at once.
class DockBarMotion {
public:
    static constexpr Spring rowsSpring{0.3, 0.825};
    static constexpr Spring collapseSpring{0.28, 0.86};

    // Moves and fades the rows of a freshly computed layout for `now` (through their offset and
    // opacity), and the whole content while the collapse swap runs; sets `layout.isAnimating`
    // while something moves.
    void apply(DockBarLayout& layout, bool horizontal, Date now, bool reduceMotion);

private:
    struct RowsChange {
        Date startedAt;
        // Each staying row's place along the bar (from the bar's leading end) when it began.
        std::map<std::string, double> from;
    };

    // A row's place along the bar, measured from the bar's leading end.
    static double position(const DockBarLayout::Row& row, const DockBarLayout& layout, bool horizontal);
    void applyRows(DockBarLayout& layout, bool horizontal, Date now, bool reduceMotion);
    void applyCollapse(DockBarLayout& layout, Date now, bool reduceMotion);

    // The rows in the order drawn last, and where each was drawn.
    std::optional<std::vector<std::string>> drawnIDs_;
    std::map<std::string, double> drawnPositions_;
    std::optional<RowsChange> rowsChange_;
    std::optional<bool> drawnCollapsed_;
    std::optional<Date> collapseChangedAt_;
};

} // namespace korvane
