#pragma once

#include <QFont>

namespace korvane {

// `font` for a count or a time whose digits must not shift as they change. Qt 6.4 cannot ask a
// face for its tabular figures, so a face whose digits differ in width is swapped for the system's
// fixed-pitch face at the same size and weight.
QFont monospacedDigits(const QFont& font);
// Whether every digit of `font` takes the width of its zero.
bool digitsShareOneWidth(const QFont& font);

} // namespace korvane
