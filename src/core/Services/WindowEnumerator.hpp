#pragma once

#include "Foundation/Date.hpp"
#include "Foundation/LifetimeToken.hpp"
#include "Foundation/Scheduler.hpp"
#include "Foundation/Url.hpp"
#include "Models/PreviewItem.hpp"
#include "Platform/Accessibility.hpp"
#include "Platform/Application.hpp"
#include "Platform/ScreenCapture.hpp"
#include "Platform/WindowList.hpp"
#include "Platform/Workspace.hpp"
#include "Services/SystemWindow.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

// The system's only source of other applications' windows: lists them, decides which deserve a
// live preview, finds one application's windows, merges near-duplicate windows of one process,
// splits a tabbed browser window into one entry per tab and orders the result.
//
// Windows come from the screen-capture framework's shareable content where the framework exists,
// else (and whenever it gives no content) from the window server's list. The content is fetched
// one request at a time and reused for half a second. Every listing answers through a completion
// on the main loop (on a later turn when it had to wait for a fetch); none reports an error: an
// empty answer stands for finding nothing and for every failure.
class WindowEnumerator {
public:
    struct CachedContent {
        SCShareableContent content;
        // When the fetch completed.
        Date fetchedAt;
    };

    template <class T> using Completion = std::function<void(T)>;

    static WindowEnumerator& shared();
    static std::unique_ptr<WindowEnumerator> makeShared();

    WindowEnumerator(ScreenCapture& screenCapture, const WindowList& windowList, const Workspace& workspace,
                     const Application& application, Scheduler& loop);
    WindowEnumerator(const WindowEnumerator&) = delete;
    WindowEnumerator& operator=(const WindowEnumerator&) = delete;

    // Every listed window of other applications, in source order, not filtered for previews.
    void allWindows(Completion<std::vector<SystemWindow>> completion);
    // Drops the cached content, so the next listing fetches it again; a running fetch goes on.
    void invalidate() { cachedContent_.reset(); }
    // The screen-capture window with that number; fetches once more when it is not found.
    void scWindow(std::uint32_t windowID, Completion<std::optional<SCWindow>> completion);

    // The application at `appURL`: its preview-eligible windows, ordered on screen first, then by
    // area.
    void previewWindows(const Url& appURL, Completion<std::vector<SystemWindow>> completion);
    // Its preview entries: near-duplicates merged, tabbed browser windows split into tabs, ordered
    // on screen first, then by title. Tabs still to be read when `interest` is withdrawn are not
    // read (their window is then one entry).
    void previewItems(const Url& appURL, Completion<std::vector<PreviewItem>> completion,
                      const AXReadInterest& interest = {});
    void previewWindowCount(const Url& appURL, Completion<std::size_t> completion);

    // The same for the application with that bundle identifier.
    void previewWindows(const std::string& bundleID, Completion<std::vector<SystemWindow>> completion);
    void previewItems(const std::string& bundleID, Completion<std::vector<PreviewItem>> completion);

    // Every listed window of one process, in source order.
    void windows(std::int32_t pid, Completion<std::vector<SystemWindow>> completion);
    void windowCount(std::int32_t pid, Completion<std::size_t> completion);
    // Its preview-eligible windows, ordered on screen first, then by area; no merging.
    void previewWindows(std::int32_t pid, Completion<std::vector<SystemWindow>> completion);

    // Whether other applications' window titles are delivered (screen-capture access granted).
    bool isTitleDataAvailable() const { return screenCapture_.preflightScreenCaptureAccess(); }

    const std::optional<CachedContent>& cachedContent() const { return cachedContent_; }

    // Whether the window deserves a live preview: big enough, not a toolbar strip, titled, and
    // with something other than its application's name unless it is known to be a normal window.
    static bool isPreviewEligible(const SystemWindow& window);
    // Whether the window belongs to the application at `appURL` (with `bundleID` when known),
    // judged against the applications running now.
    static bool belongsToApp(const SystemWindow& window, const Url& appURL,
                             const std::optional<std::string>& bundleID,
                             const std::vector<RunningApplication>& running);
    // The windows ordered on screen first, then larger first, with every window dropped that
    // mostly covers (or is covered by) an earlier window of the same process, unless both are
    // shown windows that the server vouches for as normal: those are never merged.
    static std::vector<SystemWindow> deduplicatePreviewWindows(std::vector<SystemWindow> windows);

    // The bundle identifiers of system processes whose windows are never listed.
    static const std::vector<std::string>& excludedBundleIDs();

private:
    void shareableContent(Completion<std::optional<SCShareableContent>> completion);
    void finishFetch(std::optional<SCShareableContent> content);
    std::vector<SystemWindow> windowsFromQuartz() const;
    std::optional<SystemWindow> systemWindow(const SCWindow& window) const;
    void previewWindowsOfApp(const Url& appURL, std::optional<std::string> bundleID,
                             Completion<std::vector<SystemWindow>> completion);
    std::optional<Url> firstBundleURL(const std::string& bundleID) const;
    static void itemsOf(const std::vector<SystemWindow>& windows,
                        Completion<std::vector<PreviewItem>> completion, const AXReadInterest& interest);

    static bool isGenericAppTitle(const std::string& title, const std::string& ownerName);
    static bool previewSort(const SystemWindow& a, const SystemWindow& b);
    static bool previewItemSort(const PreviewItem& a, const PreviewItem& b);
    static bool framesMostlyOverlap(const Rect& a, const Rect& b);
    static bool isShownNormalWindow(const SystemWindow& window);
    // Whether one of the two windows only repeats the other, so that one entry stands for both.
    static bool areNearDuplicates(const SystemWindow& a, const SystemWindow& b);

    ScreenCapture& screenCapture_;
    const WindowList& windowList_;
    const Workspace& workspace_;
    const Application& application_;
    Scheduler& loop_;
    std::optional<CachedContent> cachedContent_;
    // The fetch now running, with the callers that wait for its content: every caller that needs
    // content meanwhile joins it. Only the fetch's end clears it; invalidate() leaves it running.
    struct InFlightFetch {
        std::vector<Completion<std::optional<SCShareableContent>>> waiting;
    };
    std::optional<InFlightFetch> inFlightFetch_;
    LifetimeToken<WindowEnumerator> lifetime_{this};
};

} // namespace korvane
