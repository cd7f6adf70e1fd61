/*
 * Looks up info strings in memory; a missing key answers nullopt, a stored empty string stays
 * empty.
 */
#include "SimBundleInfo.hpp"

namespace korvane {

std::optional<std::string> SimBundleInfo::infoString(const std::string& key) const {
    const auto it = info.find(key);
    if (it == info.end()) {
        return std::nullopt;
    }
    return it->second;
}

} // namespace korvane
