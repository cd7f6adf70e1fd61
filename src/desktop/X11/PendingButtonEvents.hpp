#pragma once

#include <cstdint>
#include <vector>

namespace korvane {

// The button presses and releases read from X and not yet handed on, kept bounded however fast
// they come: an event supersedes the one of its button and kind still waiting, so at most a press
// and a release of each button wait, in the order they came. A click that comes while another of
// the same button waits replaces it; clicks of different buttons all stay.
class PendingButtonEvents {
public:
    struct Entry {
        bool pressed = false;
        std::uint32_t button = 0;
        bool operator==(const Entry&) const = default;
    };

    void add(Entry entry);
    // Everything waiting, oldest first; nothing waits afterwards.
    std::vector<Entry> take();
    bool empty() const { return waiting_.empty(); }
    void clear() { waiting_.clear(); }

private:
    std::vector<Entry> waiting_;
};

} // namespace korvane
