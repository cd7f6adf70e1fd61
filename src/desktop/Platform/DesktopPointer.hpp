#pragma once

#include "Platform/Pointer.hpp"

namespace korvane {

class X11Connection;

// The pointer on the whole desktop, read from the X server (`x11`) whichever window it is over,
// its position converted to the bottom-left space. Each read is one request to the server, on the
// X11 layer's poll connection (Qt's reader thread never sees the reply). Without
// an X server the position comes through Qt, and only the buttons Qt saw over korvane's own
// windows are known.
class DesktopPointer : public Pointer {
public:
    explicit DesktopPointer(X11Connection* x11) : x11_(x11) {}

    Point mouseLocation() const override;
    State state() const override;

    // The core's button bits (primary 1, secondary 2, middle 4) of an X key-button mask.
    static std::uint32_t buttonsFromXMask(std::uint16_t mask);

private:
    X11Connection* x11_;
};

} // namespace korvane
