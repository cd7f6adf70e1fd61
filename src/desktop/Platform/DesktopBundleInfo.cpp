#include "Platform/DesktopBundleInfo.hpp"

#include <QCoreApplication>
#include <string_view>

namespace korvane {

Url DesktopBundleInfo::bundleUrl() const {
    return Url::fileUrl(std::filesystem::path(QCoreApplication::applicationFilePath().toStdString()));
}

std::optional<std::string> DesktopBundleInfo::infoString(const std::string& key) const {
    if (key == InfoKey::shortVersion) {
        return KORVANE_VERSION;
    }
    if (key == InfoKey::bundleVersion) {
        return KORVANE_BUILD_NUMBER;
    }
    if (key == InfoKey::crashReportingDsn && !std::string_view(KORVANE_CRASH_REPORTING_DSN).empty()) {
        return KORVANE_CRASH_REPORTING_DSN;
    }
    return std::nullopt;
}

} // namespace korvane
