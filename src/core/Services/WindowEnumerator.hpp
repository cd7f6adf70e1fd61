#pragma once

#include "Foundation/Date.hpp"
#include "Platform/ScreenCapture.hpp"

#include <memory>
#include <optional>

namespace korvane {

// The source of other applications' windows. It keeps the last shareable content fetched from
// the screen-capture framework; callers that need a current answer drop it first.
class WindowEnumerator {
public:
    struct CachedContent {
        SCShareableContent content;
        // When the fetch completed.
        Date fetchedAt;
    };

    static WindowEnumerator& shared();
    static std::unique_ptr<WindowEnumerator> makeShared();

    // Drops the cached content, so the next listing fetches it again.
    void invalidate() { cachedContent_.reset(); }

private:
    std::optional<CachedContent> cachedContent_;
};

} // namespace korvane
