/*
 * Plays the desktop's applications and its opening of files and URLs from collections the test
 * fills. Calls that take a RunningApplication record the request and, for activating and hiding,
 * go on to the overloads that take a process identifier, which a test can also call itself to play
 * the user. `frontmost_` holds just an identifier that is looked up in `running` on each read, so
 * an application has to be in `running` before it can be reported as frontmost.
 */
#include "SimWorkspace.hpp"

#include "SimImages.hpp"

#include <algorithm>

namespace korvane {

void SimWorkspace::openApplication(const Url& url, const OpenConfiguration& configuration,
                                   OpenCompletion completion) {
    // Recorded whatever the outcome; a failure reaches the caller only through the completion.
    opened_.push_back({url, configuration});
    complete(std::move(completion));
}

void SimWorkspace::openUrls(const std::vector<Url>& urls, const Url& applicationUrl,
                            const OpenConfiguration& configuration, OpenCompletion completion) {
    openedDocuments_.push_back({urls, applicationUrl, configuration});
    complete(std::move(completion));
}

bool SimWorkspace::openUrl(const Url& url) {
    // A refused URL returns before being recorded, so `openedUrls_` lists successes only.
    if (std::find(unopenableUrls.begin(), unopenableUrls.end(), url) != unopenableUrls.end()) {
        return false;
    }
    openedUrls_.push_back(url);
    return true;
}

void SimWorkspace::activateFileViewerSelectingUrls(const std::vector<Url>& urls) {
    revealed_.push_back(urls);
}

Image SimWorkspace::iconForFile(const std::filesystem::path& path) const {
    ++iconLookups;
    // The path goes into the image's origin text, which tells one file's icon from another's:
    // "/a/b" gives "file-icon:/a/b".
    return SimImages::solid(32, 32, 0x808080FF, "file-icon:" + path.string());
}

std::optional<Url> SimWorkspace::urlForApplication(const std::string& bundleIdentifier) const {
    for (const auto& [url, identifier] : bundles) {
        // The first match wins when several bundles share an identifier, and a bundle listed
        // without one matches nothing.
        if (identifier == bundleIdentifier) {
            return url;
        }
    }
    return std::nullopt;
}

std::vector<std::string> SimWorkspace::contentTypes(const Url& url) const {
    const auto found = fileContentTypes.find(url);
    return found != fileContentTypes.end() ? found->second : std::vector<std::string>{};
}

std::optional<Url> SimWorkspace::urlForApplicationToOpen(const std::string& contentType) const {
    const auto found = defaultApplications.find(contentType);
    return found != defaultApplications.end() ? std::optional(found->second) : std::nullopt;
}

std::string SimWorkspace::applicationName(const Url& bundleUrl) const {
    ++nameLookups;
    std::string name = bundleUrl.lastPathComponent();
    // Cuts the last extension only: "My.Tool.app" becomes "My.Tool". A dot in first place is kept,
    // so ".hidden" stays whole instead of becoming empty.
    if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) {
        name.erase(dot);
    }
    return name;
}

std::optional<std::string> SimWorkspace::bundleIdentifier(const Url& bundleUrl) const {
    const auto it = bundles.find(bundleUrl);
    // Nullopt covers both an unknown bundle and one listed without an identifier.
    return it == bundles.end() ? std::nullopt : it->second;
}

void SimWorkspace::complete(OpenCompletion completion) {
    if (completion) {
        // The error is copied now, so changing `openApplicationError` later leaves this request
        // alone. The completion runs from the scheduler, not inside the open call.
        scheduler_.post(
            [completion = std::move(completion), error = openApplicationError] { completion(error); });
    }
}

std::optional<RunningApplication> SimWorkspace::find(std::int32_t processIdentifier) const {
    const auto it = std::find_if(running.begin(), running.end(), [&](const RunningApplication& app) {
        return app.processIdentifier == processIdentifier;
    });
    if (it == running.end()) {
        return std::nullopt;
    }
    // Hands out a copy; changing it does not alter `running`.
    return *it;
}

std::optional<RunningApplication> SimWorkspace::frontmostApplication() const {
    return frontmost_ ? find(*frontmost_) : std::nullopt;
}

bool SimWorkspace::terminate(const RunningApplication& application) {
    // Only notes the request. The application stays in `running` until the test calls quit(), as
    // if it were still deciding whether to close.
    terminationRequests_.push_back(application);
    return true;
}

bool SimWorkspace::activateAllWindows(const RunningApplication& application) {
    if (!find(application.processIdentifier)) {
        return false;
    }
    // Goes on to the identifier overload, so this path adds nothing to `activationRequests_`.
    allWindowActivations_.push_back(application.processIdentifier);
    activate(application.processIdentifier);
    return true;
}

bool SimWorkspace::activate(const RunningApplication& application) {
    // Recorded before the check, so attempts on an application that is not running are listed too,
    // unlike in activateAllWindows() and hideApplication().
    activationRequests_.push_back(application.processIdentifier);
    if (!find(application.processIdentifier)) {
        return false;
    }
    activate(application.processIdentifier);
    return true;
}

bool SimWorkspace::hideApplication(const RunningApplication& application) {
    if (!find(application.processIdentifier)) {
        return false;
    }
    hideRequests_.push_back(application.processIdentifier);
    hide(application.processIdentifier);
    return true;
}

Cancellable SimWorkspace::addObserver(const std::string& name, WorkspaceObserver observer) {
    return notifications_.addObserver(name, std::move(observer));
}

void SimWorkspace::post(const char* name, std::int32_t processIdentifier) {
    // Looked up at the moment of posting; handlers get nullopt for a process not in `running`.
    notifications_.post(name, find(processIdentifier));
}

void SimWorkspace::launch(RunningApplication application) {
    // Read before the move below. The application joins `running` before the post, which would
    // otherwise not find it.
    const std::int32_t pid = application.processIdentifier;
    running.push_back(std::move(application));
    post(WorkspaceNotification::didLaunchApplication, pid);
}

void SimWorkspace::quit(std::int32_t processIdentifier) {
    // Copied before the erase, because the termination notice must still carry the application;
    // post() would no longer find it.
    const auto application = find(processIdentifier);
    std::erase_if(running,
                  [&](const RunningApplication& app) { return app.processIdentifier == processIdentifier; });
    // Cleared before the notice goes out, so its handlers see no frontmost application. No
    // deactivation is posted.
    if (frontmost_ == processIdentifier) {
        frontmost_.reset();
    }
    notifications_.post(WorkspaceNotification::didTerminateApplication, application);
}

void SimWorkspace::activate(std::int32_t processIdentifier) {
    // With 10 in front, activating 20 posts the deactivation of 10 while it is still frontmost,
    // then the activation of 20. Activating 20 again posts just the activation.
    if (frontmost_ && *frontmost_ != processIdentifier) {
        post(WorkspaceNotification::didDeactivateApplication, *frontmost_);
    }
    frontmost_ = processIdentifier;
    post(WorkspaceNotification::didActivateApplication, processIdentifier);
}

void SimWorkspace::changeApplicationEntries() {
    notifications_.post(WorkspaceNotification::didChangeApplicationEntries, std::nullopt);
}

void SimWorkspace::hide(std::int32_t processIdentifier) {
    // Only the notification is played; no hidden state is stored in `running`.
    post(WorkspaceNotification::didHideApplication, processIdentifier);
}

void SimWorkspace::unhide(std::int32_t processIdentifier) {
    post(WorkspaceNotification::didUnhideApplication, processIdentifier);
}

} // namespace korvane
