#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/Url.hpp"
#include "Platform/Image.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

struct OpenConfiguration {
    // Start another instance even when the application is already running.
    bool createsNewApplicationInstance = false;
    // Bring the opened application to the front.
    bool activates = true;
};

// One running application as the workspace lists it. Its fields are as loose as the platform's:
// an application need not have a bundle.
struct RunningApplication {
    // How an application takes part in the desktop: regular ones show in the Dock.
    enum class ActivationPolicy { regular = 0, accessory = 1, prohibited = 2 };

    std::optional<Url> bundleUrl;
    std::optional<std::string> bundleIdentifier;
    std::int32_t processIdentifier = 0;
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
    std::string localizedName;
    // The program file the process runs; absent when it cannot be read.
    std::optional<Url> executableUrl;
    // The application draws the desktop itself (a window of the desktop type, under every other
    // window): where the platform's file manager does not own the desktop, this one stands in for
    // it.
    bool ownsDesktopWindow = false;

    bool operator==(const RunningApplication&) const = default;
};

// The workspace's notifications about applications; each carries the application concerned.
namespace WorkspaceNotification {
inline constexpr const char* didLaunchApplication = "NSWorkspaceDidLaunchApplicationNotification";
inline constexpr const char* didTerminateApplication = "NSWorkspaceDidTerminateApplicationNotification";
inline constexpr const char* didActivateApplication = "NSWorkspaceDidActivateApplicationNotification";
inline constexpr const char* didDeactivateApplication = "NSWorkspaceDidDeactivateApplicationNotification";
inline constexpr const char* didHideApplication = "NSWorkspaceDidHideApplicationNotification";
inline constexpr const char* didUnhideApplication = "NSWorkspaceDidUnhideApplicationNotification";
// The installed applications' entries were read again after some were installed, replaced or
// removed: their names and icons may have changed. It carries no application.
inline constexpr const char* didChangeApplicationEntries =
    "KorvaneWorkspaceDidChangeApplicationEntriesNotification";
} // namespace WorkspaceNotification
using WorkspaceObserver = std::function<void(const std::optional<RunningApplication>& application)>;

// Opening, launching and activating applications and documents; what the file manager knows
// about files and bundles.
class Workspace {
public:
    // Runs later with nullopt on success, else the error's description; it may run after the
    // caller has gone. An empty completion means the caller does not want to know.
    using OpenCompletion = std::function<void(std::optional<std::string> error)>;

    // The content type of an application itself: here, its desktop entry.
    static constexpr const char* applicationContentType = "application/x-desktop";

    virtual ~Workspace() = default;
    // Opens the application at `url`.
    virtual void openApplication(const Url& url, const OpenConfiguration& configuration,
                                 OpenCompletion completion) = 0;
    // Opens `urls` with the application at `applicationUrl`.
    virtual void openUrls(const std::vector<Url>& urls, const Url& applicationUrl,
                          const OpenConfiguration& configuration, OpenCompletion completion) = 0;
    // Opens a document, folder or link with its default handler; false when none would take it.
    virtual bool openUrl(const Url& url) = 0;
    // Shows the file manager with these files selected.
    virtual void activateFileViewerSelectingUrls(const std::vector<Url>& urls) = 0;
    // The file manager's icon for the file at `path`; a generic icon when there is no such file.
    // The empty image while the platform is still reading it: it arrives with Images::arrivals.
    virtual Image iconForFile(const std::filesystem::path& path) const = 0;
    // The identifier the bundle at `bundleUrl` declares; nullopt when it cannot be opened as a
    // bundle or declares none.
    virtual std::optional<std::string> bundleIdentifier(const Url& bundleUrl) const = 0;
    // The name the desktop shows for the application at `bundleUrl`, running or not.
    virtual std::string applicationName(const Url& bundleUrl) const = 0;
    // Where the application that declares `bundleIdentifier` is installed; nullopt when none is.
    virtual std::optional<Url> urlForApplication(const std::string& bundleIdentifier) const = 0;
    // The content type of the file at `url` as the system's type database tells it, followed by
    // every type it conforms to; empty when there is no such file. Answered at once: a platform
    // whose files may never answer a read decides by the name alone.
    virtual std::vector<std::string> contentTypes(const Url& url) const = 0;
    // The application the desktop opens documents of `contentType` (a MIME type such as
    // "text/calendar") with by default; nullopt when no installed application can be started for it.
    virtual std::optional<Url> urlForApplicationToOpen(const std::string& contentType) const = 0;
    // The applications running now, read at the moment of the call.
    virtual std::vector<RunningApplication> runningApplications() const = 0;
    // The application in front; nullopt when none is.
    virtual std::optional<RunningApplication> frontmostApplication() const = 0;
    // Asks the application to quit; false when the request could not be made.
    virtual bool terminate(const RunningApplication& application) = 0;
    // Brings the application to the front with all its windows; false when it runs no more or the
    // desktop would not.
    virtual bool activateAllWindows(const RunningApplication& application) = 0;
    // Hides the application's windows; false when it runs no more or the desktop would not.
    virtual bool hideApplication(const RunningApplication& application) = 0;
    // Brings the application to the front, whatever application is in front now; false when it
    // could not be done.
    virtual bool activate(const RunningApplication& application) = 0;
    // Observes one of the WorkspaceNotification names, on the main loop; the token removes it.
    [[nodiscard]] virtual Cancellable addObserver(const std::string& name, WorkspaceObserver observer) = 0;
};

} // namespace korvane
