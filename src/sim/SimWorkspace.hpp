#pragma once

#include "Foundation/PayloadNotificationCenter.hpp"
#include "Foundation/Scheduler.hpp"
#include "Platform/Workspace.hpp"

#include <map>
#include <vector>

namespace korvane {

// Records what was opened, launched and revealed; an open succeeds unless a test sets an error
// for it. Bundles and running applications are whatever the test puts there.
class SimWorkspace : public Workspace {
public:
    explicit SimWorkspace(Scheduler& scheduler) : scheduler_(scheduler) {}

    void openApplication(const Url& url, const OpenConfiguration& configuration,
                         OpenCompletion completion) override;
    void openUrls(const std::vector<Url>& urls, const Url& applicationUrl,
                  const OpenConfiguration& configuration, OpenCompletion completion) override;
    bool openUrl(const Url& url) override;
    void activateFileViewerSelectingUrls(const std::vector<Url>& urls) override;
    // A grey 32 x 32 image whose origin is "file-icon:<path>", whether or not the file exists.
    Image iconForFile(const std::filesystem::path& path) const override;
    std::optional<std::string> bundleIdentifier(const Url& bundleUrl) const override;
    // The bundle's file name without its extension ("Safari.app" is "Safari"); a name that starts
    // with its only dot has no extension to remove.
    std::string applicationName(const Url& bundleUrl) const override;
    // The first of `bundles` that declares the identifier.
    std::optional<Url> urlForApplication(const std::string& bundleIdentifier) const override;
    // The entry of `fileContentTypes` for the URL; none for a URL without one.
    std::vector<std::string> contentTypes(const Url& url) const override;
    // The entry of `defaultApplications` for the type.
    std::optional<Url> urlForApplicationToOpen(const std::string& contentType) const override;
    std::vector<RunningApplication> runningApplications() const override { return running; }
    std::optional<RunningApplication> frontmostApplication() const override;
    // Records the request; the application quits only when the test calls quit().
    bool terminate(const RunningApplication& application) override;
    // Both act on an application that still runs (same process) and record the request.
    bool activateAllWindows(const RunningApplication& application) override;
    bool hideApplication(const RunningApplication& application) override;
    // Records the request and brings the application to the front when it runs.
    bool activate(const RunningApplication& application) override;
    Cancellable addObserver(const std::string& name, WorkspaceObserver observer) override;

    // ---- the desktop changing under the test; each posts its workspace notification ----
    void launch(RunningApplication application);
    void quit(std::int32_t processIdentifier);
    // Brings the application to the front (the previous one is deactivated first).
    void activate(std::int32_t processIdentifier);
    void hide(std::int32_t processIdentifier);
    void unhide(std::int32_t processIdentifier);
    // The installed applications' entries were read again.
    void changeApplicationEntries();
    const std::vector<RunningApplication>& terminationRequests() const { return terminationRequests_; }
    const std::vector<std::int32_t>& allWindowActivations() const { return allWindowActivations_; }
    const std::vector<std::int32_t>& hideRequests() const { return hideRequests_; }
    const std::vector<std::int32_t>& activationRequests() const { return activationRequests_; }

    struct OpenedApplication {
        Url url;
        OpenConfiguration configuration;
    };
    struct OpenedDocuments {
        std::vector<Url> urls;
        Url applicationUrl;
        OpenConfiguration configuration;
    };
    const std::vector<OpenedApplication>& openedApplications() const { return opened_; }
    const std::vector<OpenedDocuments>& openedDocuments() const { return openedDocuments_; }
    const std::vector<Url>& openedUrls() const { return openedUrls_; }
    const std::vector<std::vector<Url>>& revealedSelections() const { return revealed_; }

    std::optional<std::string> openApplicationError;
    // openUrl answers false for these.
    std::vector<Url> unopenableUrls;
    // Bundle location to the identifier it declares (nullopt: a bundle that declares none).
    std::map<Url, std::optional<std::string>> bundles;
    // A file's content type followed by the types it conforms to.
    std::map<Url, std::vector<std::string>> fileContentTypes;
    // Content type to the application that opens it by default.
    std::map<std::string, Url> defaultApplications;
    std::vector<RunningApplication> running;
    // How many icons iconForFile has been asked for.
    mutable std::size_t iconLookups = 0;
    // How many names applicationName has been asked for.
    mutable std::size_t nameLookups = 0;

private:
    void complete(OpenCompletion completion);
    std::optional<RunningApplication> find(std::int32_t processIdentifier) const;
    void post(const char* name, std::int32_t processIdentifier);

    PayloadNotificationCenter<std::optional<RunningApplication>> notifications_;
    std::optional<std::int32_t> frontmost_;
    std::vector<RunningApplication> terminationRequests_;
    std::vector<std::int32_t> allWindowActivations_;
    std::vector<std::int32_t> hideRequests_;
    std::vector<std::int32_t> activationRequests_;
    Scheduler& scheduler_;
    std::vector<OpenedApplication> opened_;
    std::vector<OpenedDocuments> openedDocuments_;
    std::vector<Url> openedUrls_;
    std::vector<std::vector<Url>> revealed_;
};

} // namespace korvane
