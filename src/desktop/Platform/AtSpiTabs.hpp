#pragma once

#include "Foundation/Geometry.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

// The page tabs inside other applications' windows, read from the desktop's accessibility bus
// (AT-SPI2). The bus is looked for on first use: the address the session bus's accessibility
// service gives (or AT_SPI_BUS_ADDRESS), confirmed to answer before the AT-SPI library is let near
// it, since the library ends the process when it cannot reach its bus. Where there is no bus every
// question answers "no tabs".
//
// Every call to the bus is bounded; a walk through one window's tree has its own budget, and a
// bus that stops answering is left alone for a while, so a hung bus costs one bounded wait and
// then gives no tabs instead of blocking the main loop.
class AtSpiTabs {
public:
    // A window as the window manager lists it: its process, title and frame (global top-left
    // space), matched to the application's accessible window by title, else by nearest centre.
    struct Window {
        std::int32_t pid = 0;
        std::string title;
        Rect frame;
    };

    AtSpiTabs() = default;
    AtSpiTabs(const AtSpiTabs&) = delete;
    AtSpiTabs& operator=(const AtSpiTabs&) = delete;

    // The names of the window's page tabs, in tab order; empty without a bus, a matching window
    // or a tab list, and when the bus did not answer in time.
    std::vector<std::string> tabTitles(const Window& window);
    // Selects the tab at `index` of the window's tab list; false when it is not there or the
    // application refused.
    bool select(const Window& window, std::size_t index);
    // Presses the close button inside the tab at `index`; false when the tab has none.
    bool close(const Window& window, std::size_t index);

    // Whether the accessibility bus was found (looked for on the first call).
    bool isConnected();

    // How long one call to the bus may take, how long one walk through a window's tree may take,
    // and how long a bus that missed a deadline is left alone.
    static constexpr std::chrono::milliseconds callTimeout{250};
    static constexpr std::chrono::milliseconds walkBudget{750};
    static constexpr std::chrono::seconds restAfterTimeout{30};

private:
    enum class State { unknown, connected, absent };
    class Walk;

    bool connect();
    // Runs `body` over a walk with a fresh budget; false when the bus is resting or the walk ran
    // out of time (then the bus rests).
    template <class Body> bool walk(Body body);

    State state_ = State::unknown;
    std::chrono::steady_clock::time_point restingUntil_{};
};

} // namespace korvane
