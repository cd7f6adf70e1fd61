#include "Platform/DesktopWindowList.hpp"

namespace korvane {

std::optional<std::vector<PropertyDictionary>> DesktopWindowList::copyWindowInfo(CGWindowListOption,
                                                                                 CGWindowID) const {
    return std::vector<PropertyDictionary>{};
}

} // namespace korvane
