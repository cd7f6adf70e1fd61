#pragma once

#include "Models/DockConfiguration.hpp"

#include <cstdint>
#include <string>

namespace korvane {

// A dock as users make them: a dozen applications, a separator, a folder, a link and a stack of
// three, with the default style and behaviour.
inline DockConfiguration benchDock(int index) {
    std::vector<DockItem> items;
    for (int i = 0; i < 12; ++i) {
        items.emplace_back(
            DockItem::Kind::app(Url::fileUrl("/Applications/App " + std::to_string(i) + ".app", true)),
            std::nullopt, std::nullopt);
    }
    items.emplace_back(DockItem::Kind::separator(), std::nullopt, std::nullopt);
    items.emplace_back(DockItem::Kind::file(Url::fileUrl("/Users/me/Downloads", true)), "Downloads",
                       std::nullopt);
    items.emplace_back(DockItem::Kind::url(*Url::parse("https://example.org/wiki")), "Wiki", std::nullopt);
    std::vector<DockItem> children;
    for (int i = 0; i < 3; ++i) {
        children.emplace_back(
            DockItem::Kind::app(Url::fileUrl("/Applications/Tool " + std::to_string(i) + ".app", true)),
            std::nullopt, std::nullopt);
    }
    items.emplace_back(DockItem::Kind::stack("Tools"), std::nullopt, std::nullopt, 0, children);
    return DockConfiguration({.name = "Dock " + std::to_string(index), .items = items});
}

// A dock as drops of whole folders make it: `count` applications and files by turns, each of its
// own path.
inline DockConfiguration largeBenchDock(std::int64_t count) {
    std::vector<DockItem> items;
    items.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        items.emplace_back(i % 2 == 0
                               ? DockItem::Kind::app(Url::fileUrl("/Applications/App " + n + ".app", true))
                               : DockItem::Kind::file(Url::fileUrl("/home/me/Drop/file " + n + ".txt")),
                           std::nullopt, std::nullopt);
    }
    return DockConfiguration({.name = "Drop", .items = items});
}

} // namespace korvane
