#pragma once

#include "EventLoopWait.hpp"
#include "Platform/Image.hpp"

#include <QImage>
#include <cstdint>
#include <optional>

namespace korvane::test {

// Whether an answer of the platform's images says what is asked for is still being read.
inline bool onItsWay(const Image& image) {
    return image.isEmpty();
}
inline bool onItsWay(const std::optional<Image>& image) {
    return image && image->isEmpty();
}
inline bool onItsWay(const std::optional<QImage>& image) {
    return !image;
}

// What `ask` answers once what it asked for has arrived: it is asked again each time `images`
// tell of arrivals, until its answer is no longer on its way or a generous bound passes.
template <class Ask> auto whenArrived(Images& images, Ask ask) {
    auto answer = ask();
    while (onItsWay(answer)) {
        const std::int64_t seen = *images.arrivals;
        if (!waitUntil([&] { return *images.arrivals != seen; })) {
            break;
        }
        answer = ask();
    }
    return answer;
}

} // namespace korvane::test
