/*
 * Answers bundle queries from the executable's path and from constants compiled in. infoString
 * tries the two version keys first, then the built-in table, so a key found in neither gives
 * nullopt.
 */
#include "Platform/DesktopBundleInfo.hpp"

#include <QCoreApplication>
#include <map>
#include <string_view>

namespace korvane {
namespace {

// Keys whose values are set when korvane is built; an empty value is no value.
const std::map<std::string_view, std::string_view>& builtInKeys() {
    // The map holds views, not copies, so its keys and values must have static storage, as string
    // literals do.
    static const std::map<std::string_view, std::string_view> keys{
        {InfoKey::crashReportingDsn, KORVANE_CRASH_REPORTING_DSN},
        {InfoKey::updateFeedUrl, KORVANE_UPDATE_FEED_URL},
        {InfoKey::productSiteUrl, KORVANE_PRODUCT_SITE_URL},
        {InfoKey::makerSiteUrl, KORVANE_MAKER_SITE_URL},
    };
    return keys;
}

} // namespace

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
    // A missing key and an empty value both fall through to nullopt.
    const auto found = builtInKeys().find(key);
    if (found != builtInKeys().end() && !found->second.empty()) {
        return std::string(found->second);
    }
    return std::nullopt;
}

} // namespace korvane
