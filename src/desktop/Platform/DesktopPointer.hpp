#pragma once

#include "Platform/Pointer.hpp"

namespace korvane {

class X11Connection;

// The pointer on the whole desktop. Its position comes through Qt, converted to the bottom-left
// space; the buttons held down are read from the X server (`x11`), whichever window the pointer
// is over. Without an X server only the buttons Qt saw over korvane's own windows are known.
class DesktopPointer : public Pointer {
public:
    explicit DesktopPointer(X11Connection* x11) : x11_(x11) {}

    Point mouseLocation() const override;
    std::uint32_t pressedMouseButtons() const override;

    // The core's button bits (primary 1, secondary 2, middle 4) of an X key-button mask.
    static std::uint32_t buttonsFromXMask(std::uint16_t mask);

private:
    X11Connection* x11_;
};

} // namespace korvane
