#pragma once

#include "Foundation/Geometry.hpp"
#include "Platform/WindowList.hpp"

#include <string>

namespace korvane {

// The window server's list as a test lays it out, front to back. A query with the on-screen-only
// option leaves out entries whose "kCGWindowIsOnscreen" is not true, as the window server does.
class SimWindowList : public WindowList {
public:
    std::optional<std::vector<PropertyDictionary>> copyWindowInfo(CGWindowListOption options,
                                                                  CGWindowID relativeToWindow) const override;

    // An ordinary on-screen window: every key filled in with the platform's types; `bounds` in
    // the global top-left space.
    static PropertyDictionary makeWindow(CGWindowID number, std::int32_t ownerPID, std::string ownerName,
                                         Rect bounds, std::int64_t layer = 0);

    // ---- for tests ----
    std::vector<PropertyDictionary> windows;
    // The window server gives no list at all.
    bool unavailable = false;

    struct Query {
        CGWindowListOption options;
        CGWindowID relativeToWindow;
    };
    const std::vector<Query>& queries() const { return queries_; }

private:
    mutable std::vector<Query> queries_;
};

} // namespace korvane
