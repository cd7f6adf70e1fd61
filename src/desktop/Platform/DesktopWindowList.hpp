#pragma once

#include "Platform/WindowList.hpp"
#include "X11/X11WindowTracker.hpp"

#include <functional>
#include <string>

namespace korvane {

// The window-server list from the window manager's managed windows, front to back: number (the X
// window id), owner pid and name, title, frame bounds in the global top-left space, layer (dock
// windows above ordinary ones), on-screen (not minimized, on the current desktop, the desktop not
// being shown) and alpha. Without an X server the list is empty, so the checks built on it find
// no window.
class DesktopWindowList : public WindowList {
public:
    using OwnerName = std::function<std::string(const WindowFacts& window)>;

    // `tracker` may be null (no X server). `ownerName` names the application owning a window.
    DesktopWindowList() : DesktopWindowList(nullptr, nullptr) {}
    DesktopWindowList(const X11WindowTracker* tracker, OwnerName ownerName)
        : tracker_(tracker), ownerName_(std::move(ownerName)) {}

    std::optional<std::vector<PropertyDictionary>> copyWindowInfo(CGWindowListOption options,
                                                                  CGWindowID relativeToWindow) const override;
    // The tracker's count: the list, the owners' names and the front application all follow it.
    std::optional<std::uint64_t> changeCount() const override {
        return tracker_ != nullptr ? tracker_->changeCount() : 0;
    }

    // The window levels the list reports.
    static constexpr std::int64_t desktopLayer = -2147483623;
    static constexpr std::int64_t normalLayer = 0;
    static constexpr std::int64_t floatingLayer = 3;
    static constexpr std::int64_t dockLayer = 20;

    // One window's entry, given whether it shows now.
    PropertyDictionary entry(const WindowFacts& window, bool onScreen) const;
    static bool isOnScreen(const WindowFacts& window, std::uint32_t currentDesktop, bool showingDesktop);

private:
    const X11WindowTracker* tracker_;
    OwnerName ownerName_;
};

} // namespace korvane
