#pragma once

#include "Platform/BundleInfo.hpp"

namespace korvane {

// The running executable as the application's bundle: its identifier, its file and the version
// this build was made as. Information keys it does not name are absent.
class DesktopBundleInfo : public BundleInfo {
public:
    static constexpr const char* identifier = "com.korvane.app";

    std::optional<std::string> bundleIdentifier() const override { return identifier; }
    // The file URL of the running executable (needs the QCoreApplication).
    Url bundleUrl() const override;
    std::optional<std::string> infoString(const std::string& key) const override;
};

} // namespace korvane
