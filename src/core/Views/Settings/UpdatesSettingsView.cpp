/*
 * Checks the release feed and publishes the outcome as a status text, a release and a running
 * flag. Each request and its time-out carry the same check number, and whichever reports first
 * ends the check through end(). That advances the number, so the loser finds itself outdated and
 * changes nothing.
 */
#include "Views/Settings/UpdatesSettingsView.hpp"

namespace korvane {

UpdatesSettingsView::UpdatesSettingsView(HttpClient& http, const BundleInfo& bundle, Scheduler& loop)
    : http_(http), bundle_(bundle), loop_(loop) {}

void UpdatesSettingsView::appear() {
    check();
}

void UpdatesSettingsView::checkAgain() {
    if (!*isChecking) {
        check();
    }
}

std::string UpdatesSettingsView::currentVersion() const {
    return bundle_.infoString(InfoKey::shortVersion).value_or("0");
}

bool UpdatesSettingsView::showsRelease() const {
    return release->has_value() && ZarvelRelease::isNewer((*release)->version, currentVersion());
}

std::optional<std::string> UpdatesSettingsView::downloadTitle() const {
    if (!showsRelease() || !(*release)->downloadURL) {
        return std::nullopt;
    }
    return "Download " + (*release)->version;
}

void UpdatesSettingsView::check() {
    // The previous status and release stay on screen while the check runs.
    isChecking = true;
    const auto feed = ZarvelRelease::feedURL(bundle_);
    if (!feed) {
        end(noAddressStatus);
        return;
    }
    // A new number also outdates a check still running, since appear() starts one without testing
    // isChecking.
    const std::uint64_t id = ++currentCheck_;
    timeout_ = loop_.after(timeoutSeconds, lifetime_.guard([id](UpdatesSettingsView& page) {
        if (id == page.currentCheck_) {
            page.end(failedStatus);
        }
    }));
    HttpRequest request;
    request.url = *feed;
    request.timeoutSeconds = timeoutSeconds;
    request.maxResponseBytes = maxFeedBytes;
    // The address travels with the request because finish() resolves the decoded release against
    // it.
    http_.send(request, lifetime_.guard([id, feed = *feed](UpdatesSettingsView& page, HttpResult result) {
        page.finish(id, feed, result);
    }));
}

void UpdatesSettingsView::finish(std::uint64_t check, const Url& feed, const HttpResult& result) {
    if (check != currentCheck_ || !*isChecking) {
        return;
    }
    if (!result.response) {
        end(failedStatus);
        return;
    }
    const HttpResponse& response = *result.response;
    // A missing status code counts as unreachable, just as 304 or 404 does.
    if (!response.statusCode || *response.statusCode < 200 || *response.statusCode > 299) {
        end(unreachableStatus);
        return;
    }
    // A body of exactly maxFeedBytes is still decoded; a longer one ends like an unreadable feed.
    const auto decoded =
        response.body.size() <= maxFeedBytes ? ZarvelRelease::decode(response.body) : std::nullopt;
    if (!decoded) {
        end(failedStatus);
        return;
    }
    // Must be stored before showsRelease() picks the status text, as that reads the published
    // release.
    release = decoded->resolved(feed);
    end(showsRelease() ? "Version " + (*release)->version + " is available." : std::string(latestStatus));
}

void UpdatesSettingsView::end(std::string_view text) {
    // Whatever ends this check, its time-out and any late answer no longer count.
    ++currentCheck_;
    timeout_.cancel();
    status = std::string(text);
    isChecking = false;
}

} // namespace korvane
