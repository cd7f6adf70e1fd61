/*
 * Describes the application's bundle from public fields that start with an ordinary installed
 * identity. The getters read them on each call, so an assignment shows at once.
 */
#pragma once

#include "Platform/BundleInfo.hpp"

#include <map>

namespace korvane {

class SimBundleInfo : public BundleInfo {
public:
    std::optional<std::string> bundleIdentifier() const override { return identifier; }
    Url bundleUrl() const override { return url; }
    std::optional<std::string> infoString(const std::string& key) const override;

    std::optional<std::string> identifier = "com.korvane.app";
    Url url = Url::fileUrl("/Applications/Korvane.app", true);
    // Starts empty, so infoString() answers nullopt until a key is added.
    std::map<std::string, std::string> info;
};

} // namespace korvane
