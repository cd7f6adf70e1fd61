#pragma once

#include "Foundation/Date.hpp"
#include "Utilities/Spring.hpp"
#include "Views/DockBarLayout.hpp"

#include <cstddef>
#include <memory>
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

    // Every row of one bar view, in order, and each one's place along the bar, from the bar's
    // leading end. Made once per view: every frame of the view lays out the same rows.
    struct Rows {
        std::vector<std::string> ids;
        std::vector<double> positions;
    };
    // Where a row is drawn against its place: moved along the bar, and faded while it comes in.
    struct Slide {
        double offset = 0;
        double opacity = 1;
    };

    // The bar lays out `rows` at `now` (not while collapsed to its button): when they are not the
    // rows it drew last, the rows start sliding from where they were drawn.
    void showRows(const std::shared_ptr<const Rows>& rows, Date now, bool reduceMotion);
    // Whether rows slide or fade in: only then is a row drawn away from its place.
    bool isSliding() const { return rowsChange_.has_value(); }
    // Row `index` of the rows shown last, at `now`.
    Slide slide(std::size_t index, Date now) const;
    // Whether some row still moves at `now`; the slide ends once none does. Stops at the first
    // row that moves, so a bar of many rows asks only about one while they slide.
    bool rowsMoving(Date now);
    // Fades the whole content of a freshly computed layout in while the collapse swap runs (its
    // rows through their opacity); sets `layout.isAnimating` while it does.
    void applyCollapse(DockBarLayout& layout, Date now, bool reduceMotion);

private:
    struct RowsChange {
        Date startedAt;
        // For each row of the rows shown, where it was drawn when the change began; none for a
        // new row.
        std::vector<std::optional<double>> from;
    };

    // Where row `index` of `rows` is drawn at `at` during `change`, from the bar's leading end.
    static double drawnPosition(const Rows& rows, const std::optional<RowsChange>& change, std::size_t index,
                                Date at);

    // The rows laid out last, and when.
    std::shared_ptr<const Rows> shown_;
    Date shownAt_;
    std::optional<RowsChange> rowsChange_;
    std::optional<bool> drawnCollapsed_;
    std::optional<Date> collapseChangedAt_;
};

} // namespace korvane
