#include "Platform/DesktopItemProvider.hpp"

namespace korvane {

bool DesktopItemProvider::hasItemConformingTo(std::string_view typeIdentifier) const {
    return typeIdentifier == fileURLType && url_.isLocalFile();
}

void DesktopItemProvider::loadItem(std::string_view typeIdentifier, LoadCompletion completion) {
    if (!hasItemConformingTo(typeIdentifier)) {
        loop_.post([completion] { completion(std::nullopt, "The dragged item is not a file."); });
        return;
    }
    const Url url = Url::fileUrl(url_.toLocalFile().toStdString());
    loop_.post([completion, url] { completion(ItemProvider::Item(url), std::nullopt); });
}

} // namespace korvane
