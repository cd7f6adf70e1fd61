/*
 * Builds the cards of a window preview, picks their title and hashes them. A tab's identifier
 * extends its window's, so the tabs of one window are told apart by index.
 */
#include "Models/PreviewItem.hpp"

#include "Foundation/Hasher.hpp"

namespace korvane {

PreviewItem PreviewItem::windowItem(const SystemWindow& window) {
    return {"w-" + std::to_string(window.windowID), window, std::nullopt, std::nullopt, std::nullopt};
}

PreviewItem PreviewItem::tab(const SystemWindow& window, std::int64_t index, std::string title,
                             AXUIElement element) {
    return {"w-" + std::to_string(window.windowID) + "-t-" + std::to_string(index), window, index,
            std::move(title), element};
}

const std::string& PreviewItem::displayTitle() const {
    if (tabTitle && !tabTitle->empty()) {
        return *tabTitle;
    }
    return window.displayTitle();
}

} // namespace korvane

std::size_t std::hash<korvane::PreviewItem>::operator()(const korvane::PreviewItem& value) const noexcept {
    // The element enters the hash as its numeric handle; a card without one adds an empty
    // optional.
    const auto element =
        value.tabElement ? std::optional<std::uint64_t>(value.tabElement->handle) : std::nullopt;
    return korvane::Hasher()
        .combine(value.id, value.window, value.tabIndex, value.tabTitle, element)
        .finalize();
}
