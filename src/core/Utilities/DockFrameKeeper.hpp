#pragma once

#include "Foundation/Geometry.hpp"

#include <deque>
#include <optional>

namespace korvane {

// Keeps a dock window where korvane puts it. Another client may move or resize any top-level
// window (the window manager carries out its requests); a dock left there would sit wherever it was
// sent, cut off, until korvane laid it out again. The window system reports every geometry the
// window takes, korvane's own included, and reports them late: while a frame animation runs, the
// reports of its earlier steps arrive after the later steps were asked for. Only a geometry korvane
// never asked for is put back, and only once while the window manager keeps the window there, so
// a window manager that places the dock its own way is not fought.
class DockFrameKeeper {
public:
    // Korvane asks for the window at `geometry` (each step of an animation too).
    void requested(const Rect& geometry);

    // The window system reports the window at `geometry`: the geometry to put it back at, or none
    // when it is where korvane asked, on its way there, or where the window manager insists on.
    std::optional<Rect> reported(const Rect& geometry);

private:
    // What korvane asked for since the window was last reported where it should be; the last is
    // where it should be now.
    std::deque<Rect> requests_;
    // The geometry the window was last put back from: reported again before the window reached
    // its place, the window manager keeps it there.
    std::optional<Rect> putBackFrom_;
};

} // namespace korvane
