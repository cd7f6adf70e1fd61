#pragma once

namespace korvane {

// Qt's own messages (its warnings and those of its plugins: image formats, SVG, the X11
// platform) go to korvane's log in Qt's category, as lines of korvane's own: the same levels, the
// same destination, and the same bound on a line's length. Qt's handler would write a warning
// whole to standard error, also one that quotes a 12 MB data: URI.
class QtMessageLog {
public:
    // From then on, for every thread; before the QApplication, so that its own messages come too.
    static void install();
};

} // namespace korvane
