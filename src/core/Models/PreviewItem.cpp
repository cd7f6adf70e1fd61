#include "Models/PreviewItem.hpp"

namespace korvane {

PreviewItem PreviewItem::windowItem(const SystemWindow& window) {
    return {"w-" + std::to_string(window.windowID), window, std::nullopt, std::nullopt};
}

PreviewItem PreviewItem::tab(const SystemWindow& window, std::int64_t index, std::string title) {
    return {"w-" + std::to_string(window.windowID) + "-t-" + std::to_string(index), window, index,
            std::move(title)};
}

const std::string& PreviewItem::displayTitle() const {
    if (tabTitle && !tabTitle->empty()) {
        return *tabTitle;
    }
    return window.displayTitle();
}

} // namespace korvane
