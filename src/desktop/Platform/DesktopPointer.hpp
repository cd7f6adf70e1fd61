#pragma once

#include "Platform/Pointer.hpp"

namespace korvane {

// The pointer through Qt: its position on the whole desktop, converted to the bottom-left space,
// and the buttons Qt last saw held down.
class DesktopPointer : public Pointer {
public:
    Point mouseLocation() const override;
    std::uint32_t pressedMouseButtons() const override;
};

} // namespace korvane
