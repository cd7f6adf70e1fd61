#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/Url.hpp"
#include "Models/DockItem.hpp"
#include "Platform/Image.hpp"
#include "Services/AppIconOverrideStore.hpp"

#include <string>

namespace korvane {

// One icon of the live-Dock widget's row: an application pinned in the system Dock. It keeps the
// image it draws, so that drawing never asks the disk: resolved once the icon came on screen, and
// again at every change of the custom icons.
class LiveDockIcon {
public:
    LiveDockIcon(Url url, double size, bool isRunning, AppIconOverrideStore& iconOverrides);
    LiveDockIcon(const LiveDockIcon&) = delete;
    LiveDockIcon& operator=(const LiveDockIcon&) = delete;

    Url url;
    double size;
    bool isRunning;
    // Empty until refresh() resolved it.
    Image icon;
    AppIconOverrideStore& iconOverrides;

    // Made afresh at each use, as the row's items are not the dock's own.
    DockItem item() const { return DockItem(DockItem::Kind::app(url), std::nullopt, std::nullopt); }
    std::string tooltip() const { return item().label(); }
    // The click: opens and activates the application.
    void launch() const { item().launch(); }
    // Resolves the image now: the application's custom icon, else its bundle's. The first call
    // (the icon came on screen) also has it resolved again at every change of the custom icons.
    void refresh();

private:
    Cancellable overrideChanges_;
};

} // namespace korvane
