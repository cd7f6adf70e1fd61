#pragma once

#include "Foundation/Url.hpp"

#include <cstddef>
#include <mutex>
#include <vector>

namespace korvane {

// The URLs one drop gathers while its dragged items load. Loads may complete anywhere, so the
// list is guarded; the drop is applied once, after the last load, with everything gathered.
class DropURLCollector {
public:
    // `expected`: how many loads the drop waits for.
    explicit DropURLCollector(std::size_t expected = 0) : pending_(expected) {}

    void add(const Url& url);
    // Takes every URL gathered so far, in the order they arrived, and leaves the list empty.
    std::vector<Url> drain();
    // One load has ended, with or without a URL; true for the last of them.
    bool finishOne();

private:
    std::mutex lock_;
    std::vector<Url> urls_;
    std::size_t pending_;
};

} // namespace korvane
