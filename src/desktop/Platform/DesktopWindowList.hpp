#pragma once

#include "Platform/WindowList.hpp"

namespace korvane {

// Linux offers no window server list of other applications' windows with their owners, layers
// and bounds: the list is always empty, so the checks built on it find no window.
class DesktopWindowList : public WindowList {
public:
    std::optional<std::vector<PropertyDictionary>> copyWindowInfo(CGWindowListOption options,
                                                                  CGWindowID relativeToWindow) const override;
};

} // namespace korvane
