#include "Views/DropURLCollector.hpp"

#include <utility>

namespace korvane {

void DropURLCollector::add(const Url& url) {
    const std::lock_guard guard(lock_);
    urls_.push_back(url);
}

std::vector<Url> DropURLCollector::drain() {
    const std::lock_guard guard(lock_);
    return std::exchange(urls_, {});
}

bool DropURLCollector::finishOne() {
    const std::lock_guard guard(lock_);
    return pending_ > 0 && --pending_ == 0;
}

} // namespace korvane
