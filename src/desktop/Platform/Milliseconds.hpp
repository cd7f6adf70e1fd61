#pragma once

namespace korvane {

// Seconds as the whole milliseconds Qt's timers and time-outs count in an int: rounded to the
// nearest, 0 for anything not positive, and clamped to the int's range (about 24.8 days, far
// beyond any delay the application asks for).
int toQtMilliseconds(double seconds);

} // namespace korvane
