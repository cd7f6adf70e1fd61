#pragma once

#include "Models/DockConfiguration.hpp"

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

} // namespace korvane
