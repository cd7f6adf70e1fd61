#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/LifetimeToken.hpp"
#include "Foundation/Published.hpp"
#include "Foundation/Scheduler.hpp"
#include "Models/ZarvelRelease.hpp"
#include "Platform/BundleInfo.hpp"
#include "Platform/HttpClient.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// The Updates page: the installed version, a check of the release feed and, when the feed offers
// a newer version, its notes and a link to its download. Checks run only while the page exists:
// once when it appears and at each "Check Again". Nothing is stored.
class UpdatesSettingsView {
public:
    static constexpr std::string_view navigationTitle = "Updates";
    static constexpr std::string_view checkingStatus = "Checking for updates…";
    static constexpr std::string_view noAddressStatus = "No update address is set.";
    static constexpr std::string_view failedStatus = "Could not check for updates.";
    static constexpr std::string_view unreachableStatus = "Could not reach the update list.";
    static constexpr std::string_view latestStatus = "You’re on the latest version.";
    // A check that has no answer by then has failed (the platform's usual request time-out).
    static constexpr double timeoutSeconds = 60;
    // A feed document is a few hundred bytes; anything past this is no feed.
    static constexpr std::size_t maxFeedBytes = 1024 * 1024;

    UpdatesSettingsView(HttpClient& http, const BundleInfo& bundle, Scheduler& loop);
    UpdatesSettingsView(const UpdatesSettingsView&) = delete;
    UpdatesSettingsView& operator=(const UpdatesSettingsView&) = delete;

    // The page came on screen: starts a check.
    void appear();
    // "Check Again": starts a check unless one is running.
    void checkAgain();

    // The installed version; "0" when the application information has none.
    std::string currentVersion() const;
    // Whether the notes and the download link show: a release newer than the installed version.
    bool showsRelease() const;
    // "Download <version>", shown only with a link (see ZarvelRelease::downloadURL).
    std::optional<std::string> downloadTitle() const;
    std::string checkButtonTitle() const { return *isChecking ? "Checking…" : "Check Again"; }
    bool checkButtonEnabled() const { return !*isChecking; }

    // The last release read successfully; a failed check leaves it.
    Published<std::optional<ZarvelRelease>> release;
    Published<std::string> status{std::string(checkingStatus)};
    Published<bool> isChecking{false};

private:
    void check();
    void finish(std::uint64_t check, const Url& feed, const HttpResult& result);
    void end(std::string_view text);

    HttpClient& http_;
    const BundleInfo& bundle_;
    Scheduler& loop_;
    // The check whose answer counts; an answer to an older one, or after the time-out, is ignored.
    std::uint64_t currentCheck_ = 0;
    Cancellable timeout_;
    LifetimeToken<UpdatesSettingsView> lifetime_{this};
};

} // namespace korvane
