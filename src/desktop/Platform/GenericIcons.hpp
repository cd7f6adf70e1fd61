#pragma once

#include <QImage>

namespace korvane {

// Korvane's own icons for what no icon theme gave one for: a file, a folder, and the warning of an
// alert. Drawn at the size asked, so they need no file, read nothing korvane does not own and stay
// sharp in a dock's largest icons; any thread may draw them.
class GenericIcons {
public:
    // A page with a folded corner, `side` pixels square.
    static QImage file(int side);
    // A folder with a tab, `side` pixels square.
    static QImage folder(int side);
    // An exclamation mark in a triangle, `side` pixels square.
    static QImage warning(int side);
};

} // namespace korvane
