#pragma once

#include "Platform/Accessibility.hpp"
#include "Services/SystemWindow.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace korvane {

// One card of a window-preview list: a whole window ("w-812") or one tab of a browser window
// ("w-812-t-2"). The identifier addresses the card, its hover state and its captures.
struct PreviewItem {
    std::string id;
    SystemWindow window;
    // All three absent for a whole window. The card acts on the tab's own element, never on
    // whatever tab holds its index or title later: titles repeat ("New Tab") and tabs move.
    std::optional<std::int64_t> tabIndex;
    std::optional<std::string> tabTitle;
    std::optional<AXUIElement> tabElement;

    static PreviewItem windowItem(const SystemWindow& window);
    static PreviewItem tab(const SystemWindow& window, std::int64_t index, std::string title,
                           AXUIElement element);

    std::uint32_t windowID() const { return window.windowID; }
    // The tab's title, else the window's title, else the owner's name; empty texts are skipped.
    const std::string& displayTitle() const;

    bool operator==(const PreviewItem&) const = default;
};

} // namespace korvane

template <> struct std::hash<korvane::PreviewItem> {
    std::size_t operator()(const korvane::PreviewItem& value) const noexcept;
};
