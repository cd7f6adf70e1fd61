#pragma once

#include "Foundation/Url.hpp"

#include <optional>
#include <string>

namespace korvane {

// Application information keys that configure the application (release-feed address,
// analytics endpoint and the like) and its version.
namespace InfoKey {
inline constexpr const char* shortVersion = "CFBundleShortVersionString";
inline constexpr const char* bundleVersion = "CFBundleVersion";
inline constexpr const char* updateFeedUrl = "ZarvelUpdateFeedURL";
// The product's web site (About: "Website", "Changelog") and the maker's (the policies).
inline constexpr const char* productSiteUrl = "KorvaneProductSiteURL";
inline constexpr const char* makerSiteUrl = "KorvaneMakerSiteURL";
inline constexpr const char* analyticsEndpoint = "KorvaneAnalyticsEndpoint";
inline constexpr const char* analyticsAppUrl = "KorvaneAnalyticsAppURL";
inline constexpr const char* analyticsDomain = "KorvaneAnalyticsDomain";
// Where crash reports go; without it crash reporting never starts.
inline constexpr const char* crashReportingDsn = "KorvaneCrashReportingDSN";
} // namespace InfoKey

// The running application's own bundle: identifier, location and information keys.
class BundleInfo {
public:
    virtual ~BundleInfo() = default;
    virtual std::optional<std::string> bundleIdentifier() const = 0;
    virtual Url bundleUrl() const = 0;
    virtual std::optional<std::string> infoString(const std::string& key) const = 0;
};

} // namespace korvane
