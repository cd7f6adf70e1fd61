#pragma once

#include "Foundation/Geometry.hpp"

#include <cstdint>

namespace korvane {

// The mouse pointer as the whole desktop sees it, whichever window it is over. Read afresh at
// every call: auto-hide polls it.
class Pointer {
public:
    // Where the pointer is and which buttons are held, read together.
    struct State {
        // In the global space with a bottom-left origin, in points.
        Point location;
        // One bit per mouse button held down (bit 0 the primary, bit 1 the secondary, bit 2 the
        // middle button); 0 when none is.
        std::uint32_t pressedButtons = 0;
    };

    virtual ~Pointer() = default;
    // In the global space with a bottom-left origin, in points.
    virtual Point mouseLocation() const = 0;
    // Both facts at once: a poll that needs both asks the desktop once, not twice.
    virtual State state() const = 0;
};

} // namespace korvane
