#include "Utilities/DockFrameKeeper.hpp"

#include <algorithm>

namespace korvane {
namespace {

// Far more steps than a frame animation asks for before its first report comes back (some 15 at
// 60 frames a second over the longest animation of a quarter second), so a late report of korvane's
// own is always known as one.
constexpr std::size_t requestsKept = 64;

} // namespace

void DockFrameKeeper::requested(const Rect& geometry) {
    if (requests_.size() == requestsKept) {
        requests_.pop_front();
    }
    requests_.push_back(geometry);
    putBackFrom_.reset();
}

std::optional<Rect> DockFrameKeeper::reported(const Rect& geometry) {
    if (requests_.empty()) {
        return std::nullopt;
    }
    const Rect wanted = requests_.back();
    if (geometry == wanted) {
        requests_ = {wanted};
        putBackFrom_.reset();
        return std::nullopt;
    }
    if (std::find(requests_.begin(), requests_.end(), geometry) != requests_.end() ||
        putBackFrom_ == geometry) {
        return std::nullopt;
    }
    putBackFrom_ = geometry;
    return wanted;
}

} // namespace korvane
