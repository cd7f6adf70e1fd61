#pragma once

#include <string>

namespace korvane {

// A slider's closed range and step. The control moves in whole steps, positions 0 to steps().
struct SliderRange {
    double minimum;
    double maximum;
    double step;

    int steps() const;
    // The knob's position for a stored value: the nearest step, within the range. The stored value
    // itself is never clamped; a value that is no number sits at the start.
    int position(double value) const;
    // The value at a position, without the binary noise of adding steps (0.1 steps give 0.3).
    double value(int position) const;
};

// The texts right of the dock editor's sliders. Whole numbers are cut toward zero; a stored value
// outside any sane range (only an edited dock file holds one) still reads as a number.
struct SliderReadout {
    // 0.78 reads "78%".
    static std::string percent(double fraction);
    // 44 reads "44pt".
    static std::string points(double value);
    // 1.22 reads "1.2×".
    static std::string factor(double value);
    // 0.4 reads "0.4s".
    static std::string seconds(double value);
};

} // namespace korvane
