#pragma once

#include "Platform/Pointer.hpp"

namespace korvane {

// A pointer a test moves and presses by assignment; it starts at the origin with no button down.
// It counts its reads, as a desktop would count its questions to the display server.
class SimPointer : public Pointer {
public:
    Point mouseLocation() const override {
        ++reads;
        return location;
    }
    State state() const override {
        ++reads;
        return {location, buttons};
    }

    Point location;
    std::uint32_t buttons = 0;
    mutable int reads = 0;
};

} // namespace korvane
