#pragma once

#include "Foundation/Geometry.hpp"

#include <cstdint>

namespace korvane {

// The mouse pointer as the whole desktop sees it, whichever window it is over. Read afresh at
// every call: auto-hide polls it.
class Pointer {
public:
    virtual ~Pointer() = default;
    // In the global space with a bottom-left origin, in points.
    virtual Point mouseLocation() const = 0;
    // One bit per mouse button held down (bit 0 the primary, bit 1 the secondary, bit 2 the
    // middle button); 0 when none is.
    virtual std::uint32_t pressedMouseButtons() const = 0;
};

} // namespace korvane
