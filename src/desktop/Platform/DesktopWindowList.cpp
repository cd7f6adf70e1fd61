/*
 * Turns the tracker's managed windows into window-info dictionaries, chosen by option bits and
 * kept in front-to-back order. copyWindowInfo looks up the reference window and then answers with
 * that window alone, with the windows around it, or with the whole list. Each candidate's
 * on-screen state is worked out before its dictionary is written, and nothing is kept between
 * calls.
 */
#include "Platform/DesktopWindowList.hpp"

#include <algorithm>

namespace korvane {
namespace {

// The type decides first and `above` matters only for the remaining types: a dock with it set
// still reports 20, while a normal window reports 3 instead of 0.
std::int64_t layerOf(const WindowFacts& window) {
    switch (window.type) {
    case WindowFacts::Type::desktop:
        return DesktopWindowList::desktopLayer;
    case WindowFacts::Type::dock:
        return DesktopWindowList::dockLayer;
    default:
        return window.above ? DesktopWindowList::floatingLayer : DesktopWindowList::normalLayer;
    }
}

} // namespace

bool DesktopWindowList::isOnScreen(const WindowFacts& window, std::uint32_t currentDesktop,
                                   bool showingDesktop) {
    // This test comes first for all types, so a dock or desktop window that is hidden or on
    // another desktop is off screen too.
    if (window.hidden || !window.isOnDesktop(currentDesktop)) {
        return false;
    }
    // Showing the desktop moves every ordinary window aside; docks and the desktop stay.
    return !showingDesktop || window.type == WindowFacts::Type::dock ||
           window.type == WindowFacts::Type::desktop;
}

PropertyDictionary DesktopWindowList::entry(const WindowFacts& window, bool onScreen) const {
    const Rect& bounds = window.frame;
    // Ids and pids are widened to std::int64_t, the type that readers of these entries ask for.
    // Without a naming function the owner is named by the window's class.
    return PropertyDictionary{
        {WindowInfoKey::number, static_cast<std::int64_t>(window.id)},
        {WindowInfoKey::ownerPID, static_cast<std::int64_t>(window.pid)},
        {WindowInfoKey::ownerName, ownerName_ ? ownerName_(window) : window.className},
        {WindowInfoKey::name, window.title},
        {WindowInfoKey::layer, layerOf(window)},
        {WindowInfoKey::bounds, PropertyDictionary{{"X", bounds.origin.x},
                                                   {"Y", bounds.origin.y},
                                                   {"Width", bounds.size.width},
                                                   {"Height", bounds.size.height}}},
        {WindowInfoKey::isOnscreen, onScreen},
        {WindowInfoKey::alpha, 1.0},
        // Every listed window is managed (the window manager's client list); helpers have types.
        {WindowInfoKey::isNormalWindow, window.type == WindowFacts::Type::normal},
    };
}

std::optional<std::vector<PropertyDictionary>>
DesktopWindowList::copyWindowInfo(CGWindowListOption options, CGWindowID relativeToWindow) const {
    std::vector<PropertyDictionary> list;
    if (tracker_ == nullptr) {
        return list;
    }
    using namespace WindowListOption;
    const bool above = (options & onScreenAboveWindow) != 0;
    const bool below = (options & onScreenBelowWindow) != 0;
    const bool including = (options & includingWindow) != 0;
    // Above or below without a reference window is not relative: such a request lists all windows
    // on screen, because onlyOnScreen below still holds for it.
    const bool relative = (above || below) && relativeToWindow != nullWindowID;
    const bool onlyOnScreen = (options & (onScreenOnly | onScreenAboveWindow | onScreenBelowWindow)) != 0;
    const auto windows = tracker_->frontToBack();
    const auto pivot = std::find_if(windows.begin(), windows.end(),
                                    [&](const WindowFacts* w) { return w->id == relativeToWindow; });
    if (including && !above && !below) {
        // The one window asked for, on screen or not.
        if (pivot != windows.end()) {
            list.push_back(entry(
                **pivot, isOnScreen(**pivot, tracker_->currentDesktop(), tracker_->isShowingDesktop())));
        }
        return list;
    }
    // An unknown reference window gives an empty list, not nullopt, just as in the single-window
    // case above.
    if (relative && pivot == windows.end()) {
        return list;
    }
    for (auto it = windows.begin(); it != windows.end(); ++it) {
        const WindowFacts& window = **it;
        if (relative) {
            const bool isPivot = it == pivot;
            // Earlier in the list means nearer the front. With A, B, C from front to back and B as
            // the reference, above takes A, below takes C, and including adds B.
            const bool wanted = (isPivot && including) || (above && it < pivot) || (below && it > pivot);
            if (!wanted) {
                continue;
            }
        }
        // Applied after the relative choice, so a desktop window is dropped here even when it is
        // the reference window and was asked for.
        if ((options & excludeDesktopElements) != 0 && window.type == WindowFacts::Type::desktop) {
            continue;
        }
        const bool onScreen = isOnScreen(window, tracker_->currentDesktop(), tracker_->isShowingDesktop());
        if (onlyOnScreen && !onScreen) {
            continue;
        }
        list.push_back(entry(window, onScreen));
    }
    return list;
}

} // namespace korvane
