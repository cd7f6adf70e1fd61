/*
 * Answers window queries from the entries a test lays out and records each query, even one that
 * gets no list. Callers receive copies, so editing an answer leaves `windows` as it was.
 */
#include "SimWindowList.hpp"

namespace korvane {

std::optional<std::vector<PropertyDictionary>>
SimWindowList::copyWindowInfo(CGWindowListOption options, CGWindowID relativeToWindow) const {
    queries_.push_back({options, relativeToWindow});
    if (unavailable) {
        return std::nullopt;
    }
    // This is the only option bit that affects the answer; other bits and `relativeToWindow` are
    // just recorded.
    if ((options & WindowListOption::onScreenOnly) == 0) {
        return windows;
    }
    std::vector<PropertyDictionary> onScreen;
    for (const auto& window : windows) {
        const auto it = window.find(WindowInfoKey::isOnscreen);
        // An entry that lacks the key is dropped like one set to false, which matters for
        // dictionaries built by hand.
        if (it != window.end() && it->second == PropertyValue(true)) {
            onScreen.push_back(window);
        }
    }
    return onScreen;
}

PropertyDictionary SimWindowList::makeWindow(CGWindowID number, std::int32_t ownerPID, std::string ownerName,
                                             Rect bounds, std::int64_t layer) {
    // The identifiers are widened so that the integers all have one type, and the bounds are a
    // nested dictionary with four keys of their own.
    return PropertyDictionary{
        {WindowInfoKey::number, static_cast<std::int64_t>(number)},
        {WindowInfoKey::ownerPID, static_cast<std::int64_t>(ownerPID)},
        {WindowInfoKey::ownerName, std::move(ownerName)},
        {WindowInfoKey::name, ""},
        {WindowInfoKey::layer, layer},
        {WindowInfoKey::bounds, PropertyDictionary{{"X", bounds.origin.x},
                                                   {"Y", bounds.origin.y},
                                                   {"Width", bounds.size.width},
                                                   {"Height", bounds.size.height}}},
        {WindowInfoKey::isOnscreen, true},
        {WindowInfoKey::alpha, 1.0},
    };
}

} // namespace korvane
