#pragma once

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
    // Both absent for a whole window.
    std::optional<std::int64_t> tabIndex;
    std::optional<std::string> tabTitle;

    static PreviewItem windowItem(const SystemWindow& window);
    static PreviewItem tab(const SystemWindow& window, std::int64_t index, std::string title);

    std::uint32_t windowID() const { return window.windowID; }
    // The tab's title, else the window's title, else the owner's name; empty texts are skipped.
    const std::string& displayTitle() const;

    bool operator==(const PreviewItem&) const = default;
};

} // namespace korvane

template <> struct std::hash<korvane::PreviewItem> {
    std::size_t operator()(const korvane::PreviewItem& value) const noexcept;
};
