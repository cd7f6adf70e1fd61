/*
 * Prepares a profile folder and local pages on disk, and returns the argument list that starts a
 * browser on them; starting it is left to the caller.
 */
#include "Firefox.hpp"

#include "LocalPages.hpp"

#include <fstream>

namespace korvane::test {

std::vector<std::string> firefoxCommand(const std::filesystem::path& folder,
                                        const std::vector<std::string>& pageTitles) {
    const std::filesystem::path profile = folder / "profile";
    // Creates missing parent folders too and accepts an existing folder. The stream below would
    // not create the folder itself.
    std::filesystem::create_directories(profile);
    // Firefox reads user.js at startup and lets it override stored preferences. The stream closes
    // when the function returns, so the file is complete before a caller can run the command.
    std::ofstream prefs(profile / "user.js");
    for (const char* pref : {
             "\"browser.aboutwelcome.enabled\", false",
             "\"browser.startup.homepage_override.mstone\", \"ignore\"",
             "\"browser.shell.checkDefaultBrowser\", false",
             "\"browser.tabs.warnOnClose\", false",
             "\"browser.tabs.closeWindowWithLastTab\", false",
             "\"browser.sessionstore.resume_from_crash\", false",
             "\"toolkit.startup.max_resumed_crashes\", -1",
             "\"app.update.auto\", false",
             "\"app.update.enabled\", false",
             "\"app.normandy.enabled\", false",
             "\"extensions.update.enabled\", false",
             "\"extensions.getAddons.cache.enabled\", false",
             "\"datareporting.policy.dataSubmissionEnabled\", false",
             "\"datareporting.healthreport.uploadEnabled\", false",
             "\"toolkit.telemetry.reportingpolicy.firstRun\", false",
             "\"toolkit.telemetry.enabled\", false",
             "\"browser.safebrowsing.malware.enabled\", false",
             "\"browser.safebrowsing.phishing.enabled\", false",
             "\"browser.safebrowsing.downloads.enabled\", false",
             "\"browser.region.update.enabled\", false",
             "\"browser.newtabpage.enabled\", false",
             "\"browser.search.update\", false",
             "\"media.gmp-provider.enabled\", false",
             "\"network.captive-portal-service.enabled\", false",
             "\"network.connectivity-service.enabled\", false",
             "\"network.dns.disablePrefetch\", true",
             "\"network.prefetch-next\", false",
             "\"services.settings.server\", \"data:,\"",
         }) {
        // Each entry is a quoted name and its value, giving lines such as
        // user_pref("app.update.auto", false);
        prefs << "user_pref(" << pref << ");\n";
    }
    // `env` consumes the two assignments and then runs the browser. Each element is one argument,
    // so a space in the profile's path needs no quoting.
    std::vector<std::string> command{"env",         "GNOME_ACCESSIBILITY=1", "MOZ_CRASHREPORTER_DISABLE=1",
                                     "firefox-esr", "--no-remote",           "--new-instance",
                                     "--profile",   profile.string()};
    // The pages come last, after the options, as the addresses to open.
    const auto pages = writeLocalPages(folder / "pages", pageTitles);
    command.insert(command.end(), pages.begin(), pages.end());
    return command;
}

} // namespace korvane::test
