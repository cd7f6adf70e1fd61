/*
 * Answers whether one dropped URL fits a type identifier and delivers it as an item. loadItem
 * applies hasItemConformingTo first, then posts one completion to the loop on whichever path it
 * takes, with either an item or an error text.
 */
#include "Platform/DesktopItemProvider.hpp"

namespace korvane {

bool DesktopItemProvider::hasItemConformingTo(std::string_view typeIdentifier) const {
    if (typeIdentifier == fileURLType) {
        return url_.isLocalFile();
    }
    if (typeIdentifier == applicationType) {
        return url_.isLocalFile() && url_.fileName().endsWith(QStringLiteral(".desktop"));
    }
    return typeIdentifier == urlType && url_.isValid() && !url_.scheme().isEmpty();
}

void DesktopItemProvider::loadItem(std::string_view typeIdentifier, LoadCompletion completion) {
    if (!hasItemConformingTo(typeIdentifier)) {
        loop_.post(
            [completion] { completion(std::nullopt, "The dragged item is not of the requested type."); });
        return;
    }
    // A local file is rebuilt from its path and so has a value here; anything else is parsed from
    // its percent-encoded text.
    const std::optional<Url> url = url_.isLocalFile()
                                       ? std::optional(Url::fileUrl(url_.toLocalFile().toStdString()))
                                       : Url::parse(url_.toString(QUrl::FullyEncoded).toStdString());
    if (!url) {
        loop_.post([completion] { completion(std::nullopt, "The dragged item has no usable address."); });
        return;
    }
    loop_.post([completion, url = *url] { completion(ItemProvider::Item(url), std::nullopt); });
}

} // namespace korvane
