/*
 * Queues button events without duplicates: adding one erases its waiting equal and appends it, so
 * a repeat moves to the end.
 */
#include "X11/PendingButtonEvents.hpp"

#include <algorithm>
#include <utility>

namespace korvane {

void PendingButtonEvents::add(Entry entry) {
    std::erase_if(waiting_, [&](const Entry& waiting) { return waiting == entry; });
    waiting_.push_back(entry);
}

std::vector<PendingButtonEvents::Entry> PendingButtonEvents::take() {
    return std::exchange(waiting_, {});
}

} // namespace korvane
