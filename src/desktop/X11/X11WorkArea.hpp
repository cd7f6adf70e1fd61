#pragma once

#include "X11/X11Connection.hpp"

#include <QRect>
#include <optional>
#include <vector>

namespace korvane {

// The part of the X screen that windows may cover: the window manager's work area for the
// current desktop, less the space panels reserve with struts. In X pixels, top-left origin.
class X11WorkArea {
public:
    explicit X11WorkArea(X11Connection& x11) : x11_(x11) {}

    // Reads the work area and the struts of the managed windows afresh.
    void refresh();
    // The usable part of `display` (X pixels); nullopt when the window manager publishes no work
    // area, so the caller keeps the whole display.
    std::optional<QRect> visiblePart(const QRect& display) const;

private:
    // Space a panel keeps for itself along one edge of the X screen.
    struct Strut {
        enum class Edge { left, right, top, bottom } edge;
        int thickness;
        int start; // the range along the edge it covers
        int end;
    };

    X11Connection& x11_;
    std::optional<QRect> workArea_;
    std::vector<Strut> struts_;
};

} // namespace korvane
