#pragma once

#include "Foundation/Url.hpp"
#include "Models/DockItem.hpp"

#include <string>

namespace korvane {

// One icon of the live-Dock widget's row: an application pinned in the system Dock.
struct LiveDockIcon {
    Url url;
    double size = 0;
    bool isRunning = false;

    // Made afresh at each use, as the row's items are not the dock's own.
    DockItem item() const { return DockItem(DockItem::Kind::app(url), std::nullopt, std::nullopt); }
    std::string tooltip() const { return item().label(); }
    // The click: opens and activates the application.
    void launch() const { item().launch(); }
    bool operator==(const LiveDockIcon& other) const {
        return url == other.url && size == other.size && isRunning == other.isRunning;
    }
};

} // namespace korvane
