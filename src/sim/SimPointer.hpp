#pragma once

#include "Platform/Pointer.hpp"

namespace korvane {

// A pointer a test moves and presses by assignment; it starts at the origin with no button down.
class SimPointer : public Pointer {
public:
    Point mouseLocation() const override { return location; }
    std::uint32_t pressedMouseButtons() const override { return buttons; }

    Point location;
    std::uint32_t buttons = 0;
};

} // namespace korvane
