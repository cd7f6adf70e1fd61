/*
 * Lists the windows of other applications and turns them into preview entries, handing results to
 * completions. A listing takes the screen-capture framework's content when it can be had and the
 * window server's own list otherwise; both are reduced to the same kind of record under the same
 * basic limits, so the later steps need not know which source answered. The records are then
 * narrowed to one application or process, and for previews also filtered and sorted; the route to
 * preview items can drop near-duplicates and split a window into its browser tabs. Content
 * requests share a short-lived cached answer and one fetch in flight, so a completion may run
 * before the call returns or later, together with others.
 */
#include "Services/WindowEnumerator.hpp"

#include "Foundation/Logger.hpp"
#include "Foundation/SharedInstance.hpp"
#include "Foundation/Text.hpp"
#include "Platform/Platform.hpp"
#include "Services/BrowserTabEnumerator.hpp"
#include "Services/ThumbnailCache.hpp"
#include "Utilities/LocalizedCompare.hpp"

#include <algorithm>

namespace korvane {
namespace {

// A fetched content answers every caller for this long: the preview popover refreshes every
// 0.4 s and its captures look windows up, so one request serves a whole refresh pass.
constexpr double contentLifetime = 0.5;
// Smaller windows are tool strips and invisible helpers, never worth listing.
constexpr double minimumListedSide = 20;
// Windows of one process that overlap this much of the smaller one show the same thing.
constexpr double duplicateOverlap = 0.85;

double area(const Rect& frame) {
    return frame.width() * frame.height();
}

// Takes the list by value so that callers can move theirs in, and keeps the order of what remains.
// Callers name T themselves, because it cannot be deduced from a lambda passed as a std::function.
template <class T> std::vector<T> where(std::vector<T> list, const std::function<bool(const T&)>& keep) {
    std::erase_if(list, [&](const T& item) { return !keep(item); });
    return list;
}

// The result points into `running`, so it is good only while that vector lives unchanged; null
// when no application has the process number.
const RunningApplication* runningWithPID(const std::vector<RunningApplication>& running, std::int32_t pid) {
    const auto it = std::find_if(running.begin(), running.end(),
                                 [&](const RunningApplication& app) { return app.processIdentifier == pid; });
    return it == running.end() ? nullptr : &*it;
}

// The path of a standardized file URL without a trailing "/" (the root stays "/").
std::string comparablePath(const Url& url) {
    std::string path = url.standardized().path();
    // "/Applications/Foo.app/" becomes "/Applications/Foo.app", so a caller can append exactly one
    // "/" of its own.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

} // namespace

WindowEnumerator& WindowEnumerator::shared() {
    return SharedInstance<WindowEnumerator>::get();
}

std::unique_ptr<WindowEnumerator> WindowEnumerator::makeShared() {
    Platform& platform = Platform::current();
    return std::make_unique<WindowEnumerator>(platform.screenCapture(), platform.windowList(),
                                              platform.workspace(), platform.application(),
                                              platform.scheduler());
}

WindowEnumerator::WindowEnumerator(ScreenCapture& screenCapture, const WindowList& windowList,
                                   const Workspace& workspace, const Application& application,
                                   Scheduler& loop)
    : screenCapture_(screenCapture)
    , windowList_(windowList)
    , workspace_(workspace)
    , application_(application)
    , loop_(loop) {}

// Both listing routes consult these identifiers, so a system process left out of one is left out
// of the other too.
const std::vector<std::string>& WindowEnumerator::excludedBundleIDs() {
    static const std::vector<std::string> ids{"com.apple.dock",           "com.apple.WindowManager",
                                              "com.apple.controlcenter",  "com.apple.notificationcenterui",
                                              "com.apple.systemuiserver", "com.apple.screencaptureui",
                                              "com.apple.wallpaper.agent"};
    return ids;
}

// ---- shareable content ----

void WindowEnumerator::shareableContent(Completion<std::optional<SCShareableContent>> completion) {
    // Permission is checked before the cache, so content fetched earlier is not handed out once
    // access is gone.
    if (!screenCapture_.preflightScreenCaptureAccess()) {
        completion(std::nullopt);
        return;
    }
    // The limit is exclusive: content 0.4 s old is reused, content exactly 0.5 s old is fetched
    // again.
    if (cachedContent_ && loop_.now().timeIntervalSince(cachedContent_->fetchedAt) < contentLifetime) {
        completion(cachedContent_->content);
        return;
    }
    // Callers that arrive during a fetch join its waiting list and get the same answer, so there
    // is at most one request at a time.
    if (inFlightFetch_) {
        inFlightFetch_->waiting.push_back(std::move(completion));
        return;
    }
    // The fetch is recorded before the platform is asked. If the answer came back within the call
    // itself, finishFetch would otherwise find no fetch and drop it, and the caller would never
    // hear.
    inFlightFetch_.emplace().waiting.push_back(std::move(completion));
    screenCapture_.getShareableContent(
        true, false, lifetime_.guard([](WindowEnumerator& self, const ShareableContentResult& result) {
            if (!result.content) {
                Logger::preview().debug("SCShareableContent failed: %s.", result.errorDescription);
            }
            self.finishFetch(result.content);
        }));
}

void WindowEnumerator::finishFetch(std::optional<SCShareableContent> content) {
    if (!inFlightFetch_) {
        return; // a completion the platform delivered twice
    }
    // The waiting list is taken out and the fetch cleared before any completion runs, because a
    // completion may ask for content again. It then meets the new cached content or starts a fetch
    // of its own, rather than adding to the list being walked.
    auto waiting = std::move(inFlightFetch_->waiting);
    inFlightFetch_.reset();
    // A failure is passed to everyone waiting but not cached, so the next request tries again. The
    // age of good content counts from its arrival here, not from the request.
    if (content) {
        cachedContent_ = CachedContent{*content, loop_.now()};
    }
    for (auto& completion : waiting) {
        completion(content);
    }
}

// ---- listing ----

std::optional<SystemWindow> WindowEnumerator::systemWindow(const SCWindow& window) const {
    // Only layer 0 is listed, and a side of exactly 20 points still passes. A window without an
    // owning application is dropped here, which makes the dereference below valid.
    if (window.windowLayer != 0 || window.frame.width() < minimumListedSide ||
        window.frame.height() < minimumListedSide || !window.owningApplication) {
        return std::nullopt;
    }
    const SCRunningApplication& owner = *window.owningApplication;
    const auto& excluded = excludedBundleIDs();
    if (owner.processID == application_.processIdentifier() ||
        std::find(excluded.begin(), excluded.end(), owner.bundleIdentifier) != excluded.end()) {
        return std::nullopt;
    }
    // A missing title becomes the empty text. Such a window is still listed, but isPreviewEligible
    // turns it away later.
    return SystemWindow{window.windowID,       owner.processID,           owner.bundleIdentifier,
                        owner.applicationName, window.title.value_or(""), window.frame,
                        window.isOnScreen,     window.isNormalWindow};
}

// Builds the same records from the window server's dictionaries, with the same limits on layer,
// size, own process and excluded owners as systemWindow. Each value is looked up by key and may be
// absent or of another type, so every read is checked; an entry lacking its window number, process
// number or layer is skipped.
std::vector<SystemWindow> WindowEnumerator::windowsFromQuartz() const {
    const std::int32_t ownPID = application_.processIdentifier();
    const auto running = workspace_.runningApplications();
    const auto& excluded = excludedBundleIDs();
    std::vector<SystemWindow> windows;
    for (const PropertyDictionary& entry : ThumbnailCache::allWindowInfos()) {
        const auto windowID = ThumbnailCache::windowID(entry);
        const auto pid = ThumbnailCache::ownerPID(entry);
        if (!windowID || !pid || *pid == ownPID) {
            continue;
        }
        const auto layer = entry.find(WindowInfoKey::layer);
        const auto* layerValue = layer != entry.end() ? layer->second.get<std::int64_t>() : nullptr;
        if (layerValue == nullptr || *layerValue != 0) {
            continue;
        }
        const Rect bounds = ThumbnailCache::windowBounds(entry);
        if (bounds.width() < minimumListedSide || bounds.height() < minimumListedSide) {
            continue;
        }
        // The owner may be missing from the running applications. The window is then kept without
        // a bundle identifier, and the exclusion list cannot apply to it.
        const RunningApplication* owner = runningWithPID(running, *pid);
        if (owner != nullptr && owner->bundleIdentifier &&
            std::find(excluded.begin(), excluded.end(), *owner->bundleIdentifier) != excluded.end()) {
            continue;
        }
        SystemWindow window;
        window.windowID = *windowID;
        window.ownerPID = *pid;
        window.ownerBundleID = owner != nullptr ? owner->bundleIdentifier : std::nullopt;
        const auto name = entry.find(WindowInfoKey::ownerName);
        // The name in the entry wins; the running application's localized name fills in when the
        // entry has no text there.
        if (const auto* text = name != entry.end() ? name->second.get<std::string>() : nullptr) {
            window.ownerName = *text;
        } else if (owner != nullptr) {
            window.ownerName = owner->localizedName;
        }
        window.title = ThumbnailCache::windowTitle(entry);
        window.frame = bounds;
        // Only an alpha that is a number of 0 or less hides a window; a missing one does not.
        window.isOnScreen = true;
        if (const auto alpha = entry.find(WindowInfoKey::alpha); alpha != entry.end()) {
            // The number may be stored as a real or as an integer, so both are tried; a value of
            // any other type leaves the window counted as on screen.
            if (const auto* real = alpha->second.get<double>()) {
                window.isOnScreen = *real > 0;
            } else if (const auto* integer = alpha->second.get<std::int64_t>()) {
                window.isOnScreen = *integer > 0;
            }
        }
        // Without this key the record keeps its default; with it, anything but a true boolean
        // means not normal.
        if (const auto normal = entry.find(WindowInfoKey::isNormalWindow); normal != entry.end()) {
            const auto* flag = normal->second.get<bool>();
            window.isNormalWindow = flag != nullptr && *flag;
        }
        windows.push_back(std::move(window));
    }
    return windows;
}

void WindowEnumerator::allWindows(Completion<std::vector<SystemWindow>> completion) {
    if (!screenCapture_.isFrameworkAvailable()) {
        completion(windowsFromQuartz());
        return;
    }
    shareableContent(
        lifetime_.guard([completion = std::move(completion)](
                            WindowEnumerator& self, const std::optional<SCShareableContent>& content) {
            // No content means permission was refused or the fetch failed; the window server's
            // list answers in both cases, as it does when the framework is absent. Content that
            // merely holds no suitable window gives an empty list without this fallback.
            if (!content) {
                completion(self.windowsFromQuartz());
                return;
            }
            std::vector<SystemWindow> windows;
            for (const SCWindow& window : content->windows) {
                if (auto listed = self.systemWindow(window)) {
                    windows.push_back(std::move(*listed));
                }
            }
            completion(std::move(windows));
        }));
}

// Looks the window up in the shared content and, if it is not found, asks one more time. The
// second answer is final, so a number that does not exist ends in nullopt and not in a loop.
void WindowEnumerator::scWindow(std::uint32_t windowID, Completion<std::optional<SCWindow>> completion) {
    const auto find =
        [windowID](const std::optional<SCShareableContent>& content) -> std::optional<SCWindow> {
        if (!content) {
            return std::nullopt;
        }
        const auto it = std::find_if(content->windows.begin(), content->windows.end(),
                                     [&](const SCWindow& window) { return window.windowID == windowID; });
        return it == content->windows.end() ? std::nullopt : std::optional(*it);
    };
    shareableContent(
        lifetime_.guard([find, completion = std::move(completion)](
                            WindowEnumerator& self, const std::optional<SCShareableContent>& content) {
            if (auto window = find(content)) {
                completion(std::move(window));
                return;
            }
            // Not there: the cached content may predate the window, so ask once more, afresh.
            self.invalidate();
            // `completion` is copied rather than moved, since the enclosing lambda is not mutable
            // and its captures are const.
            self.shareableContent([find, completion](const std::optional<SCShareableContent>& fresh) {
                completion(find(fresh));
            });
        }));
}

// ---- rules ----

bool WindowEnumerator::isGenericAppTitle(const std::string& title, const std::string& ownerName) {
    const std::string trimmed = trimmingWhitespaceAndNewlines(title);
    return !trimmed.empty() && equalsIgnoringCase(trimmed, ownerName);
}

// Limits in numbers: 100 by 80 gives 8000 and passes, 99 by 80 gives 7920 and fails. At a height
// of 90, a width of 720 passes and 721 is a strip; from a height of 100 up, the strip rule no
// longer applies.
bool WindowEnumerator::isPreviewEligible(const SystemWindow& window) {
    const double width = window.frame.width();
    const double height = window.frame.height();
    // Shorter than a title bar and a line, or smaller than a card is worth: a palette or helper.
    if (height < 80 || width * height < 8000) {
        return false;
    }
    // A low, wide strip such as a toolbar.
    if (height < 100 && width > 8 * height) {
        return false;
    }
    // A title like the application's name marks a helper window, unless the window server
    // already vouches that the window is an ordinary one.
    return !window.title.empty() &&
           (window.isNormalWindow || !isGenericAppTitle(window.title, window.ownerName));
}

bool WindowEnumerator::belongsToApp(const SystemWindow& window, const Url& appURL,
                                    const std::optional<std::string>& bundleID,
                                    const std::vector<RunningApplication>& running) {
    // With a bundle identifier the URL plays no part. The window's own identifier is tried first,
    // then its process number among the running applications with that identifier, which covers
    // several instances and windows whose record carries no identifier.
    if (bundleID) {
        if (window.ownerBundleID == *bundleID) {
            return true;
        }
        return std::any_of(running.begin(), running.end(), [&](const RunningApplication& app) {
            return app.bundleIdentifier == *bundleID && app.processIdentifier == window.ownerPID;
        });
    }
    const RunningApplication* owner = runningWithPID(running, window.ownerPID);
    if (owner == nullptr) {
        return false;
    }
    // Without an identifier the match goes by location: the owner's bundle is the given one, or
    // its executable lies somewhere inside it, as with a helper process.
    const Url standardized = appURL.standardized();
    if (owner->bundleUrl && owner->bundleUrl->standardized() == standardized) {
        return true;
    }
    if (!owner->executableUrl) {
        return false;
    }
    // The added "/" makes the prefix end at a folder: "/Applications/Foo.app" must not claim an
    // executable under "/Applications/Foo.app2".
    return owner->executableUrl->standardized().path().starts_with(comparablePath(standardized) + "/");
}

// On-screen windows come first, then larger ones. Equal areas compare as neither before the other,
// so the stable sorts that use this keep the listing order.
bool WindowEnumerator::previewSort(const SystemWindow& a, const SystemWindow& b) {
    if (a.isOnScreen != b.isOnScreen) {
        return a.isOnScreen;
    }
    return area(a.frame) > area(b.frame);
}

// The window number settles equal titles between windows. Tabs of one window with equal titles
// still tie, and the stable sort then leaves them in tab order.
bool WindowEnumerator::previewItemSort(const PreviewItem& a, const PreviewItem& b) {
    if (a.window.isOnScreen != b.window.isOnScreen) {
        return a.window.isOnScreen;
    }
    const int order = localizedCaseInsensitiveCompare(a.displayTitle(), b.displayTitle());
    if (order != 0) {
        return order < 0;
    }
    return a.window.windowID < b.window.windowID;
}

bool WindowEnumerator::framesMostlyOverlap(const Rect& a, const Rect& b) {
    if (!a.intersects(b)) {
        return false;
    }
    const double smaller = std::min(area(a), area(b));
    // Rules out a division by zero for an empty frame; written as a negation, it also rejects a
    // NaN area.
    if (!(smaller > 0)) {
        return false;
    }
    // Measured against the smaller frame, so a small window wholly inside a large one scores 1.
    // Two 1000 by 800 windows shifted sideways by 100 share 720000 of 800000, which is 0.9 and
    // counts; shifted by 200 they reach 0.8 and do not.
    return area(a.intersection(b)) / smaller >= duplicateOverlap;
}

bool WindowEnumerator::isShownNormalWindow(const SystemWindow& window) {
    return window.isOnScreen && window.isNormalWindow;
}

bool WindowEnumerator::areNearDuplicates(const SystemWindow& a, const SystemWindow& b) {
    // Two shown windows that the server vouches for as normal are two windows of their own, however
    // much one covers the other: a window manager puts a new window over the last one, a little
    // lower, and a maximised window holds every other.
    return a.ownerPID == b.ownerPID && !(isShownNormalWindow(a) && isShownNormalWindow(b)) &&
           framesMostlyOverlap(a.frame, b.frame);
}

std::vector<SystemWindow> WindowEnumerator::deduplicatePreviewWindows(std::vector<SystemWindow> windows) {
    // Sorting first decides which of two duplicates survives: the on-screen one, else the larger.
    // Each window is compared only with those already kept, so resembling a dropped window is no
    // reason to be dropped.
    std::stable_sort(windows.begin(), windows.end(), previewSort);
    std::vector<SystemWindow> kept;
    for (SystemWindow& window : windows) {
        const bool duplicate = std::any_of(kept.begin(), kept.end(), [&](const SystemWindow& other) {
            return areNearDuplicates(other, window);
        });
        if (!duplicate) {
            kept.push_back(std::move(window));
        }
    }
    return kept;
}

// ---- one application ----

void WindowEnumerator::previewWindowsOfApp(const Url& appURL, std::optional<std::string> bundleID,
                                           Completion<std::vector<SystemWindow>> completion) {
    allWindows(lifetime_.guard(
        [appURL = appURL.standardized(), bundleID = std::move(bundleID),
         completion = std::move(completion)](WindowEnumerator& self, std::vector<SystemWindow> all) {
            // The running applications are read when the windows arrive, not when they were asked
            // for, so both describe about the same moment.
            const auto running = self.workspace_.runningApplications();
            auto windows = where<SystemWindow>(std::move(all), [&](const SystemWindow& window) {
                return belongsToApp(window, appURL, bundleID, running) && isPreviewEligible(window);
            });
            std::stable_sort(windows.begin(), windows.end(), previewSort);
            completion(std::move(windows));
        }));
}

void WindowEnumerator::previewWindows(const Url& appURL, Completion<std::vector<SystemWindow>> completion) {
    const Url standardized = appURL.standardized();
    // When the workspace knows no bundle identifier for the URL, belongsToApp falls back to
    // comparing locations.
    previewWindowsOfApp(standardized, workspace_.bundleIdentifier(standardized), std::move(completion));
}

void WindowEnumerator::itemsOf(const std::vector<SystemWindow>& windows,
                               Completion<std::vector<PreviewItem>> completion,
                               const AXReadInterest& interest) {
    const auto kept = deduplicatePreviewWindows(windows);
    // The completion is otherwise called by the last tab answer, and with no windows there would
    // be none.
    if (kept.empty()) {
        completion({});
        return;
    }
    // Every window's tabs are asked for at once; the entries keep the windows' order.
    struct Gathering {
        std::vector<SystemWindow> windows;
        std::vector<std::vector<BrowserTab>> tabs;
        std::size_t missing;
        Completion<std::vector<PreviewItem>> completion;
    };
    // The full count and one slot per window are set up before the first request, so an answer
    // that arrives inside the loop cannot finish the gathering early. Each callback holds a share
    // of this state, which keeps it alive until the last one is done.
    auto gathering = std::make_shared<Gathering>(Gathering{
        kept, std::vector<std::vector<BrowserTab>>(kept.size()), kept.size(), std::move(completion)});
    for (std::size_t i = 0; i < kept.size(); ++i) {
        BrowserTabEnumerator::tabs(
            kept[i],
            [gathering, i](std::vector<BrowserTab> tabs) {
                gathering->tabs[i] = std::move(tabs);
                // Answers may come in any order, and whichever is last builds the items. The
                // counter is a plain number without a lock, so the callbacks must not run at the
                // same time, and each must run exactly once.
                if (--gathering->missing > 0) {
                    return;
                }
                std::vector<PreviewItem> items;
                for (std::size_t w = 0; w < gathering->windows.size(); ++w) {
                    const SystemWindow& window = gathering->windows[w];
                    // A window with three tabs gives three items; one with a single tab or none
                    // stands for itself.
                    if (gathering->tabs[w].size() > 1) {
                        for (const auto& tab : gathering->tabs[w]) {
                            items.push_back(PreviewItem::tab(window, tab.index, tab.title, tab.element));
                        }
                    } else {
                        items.push_back(PreviewItem::windowItem(window));
                    }
                }
                std::stable_sort(items.begin(), items.end(), previewItemSort);
                gathering->completion(std::move(items));
            },
            interest);
    }
}

void WindowEnumerator::previewItems(const Url& appURL, Completion<std::vector<PreviewItem>> completion,
                                    const AXReadInterest& interest) {
    previewWindows(appURL,
                   [completion = std::move(completion), interest](const std::vector<SystemWindow>& windows) {
                       itemsOf(windows, completion, interest);
                   });
}

// Counts entries, not windows: one window with three tabs and one without tabs give 4.
void WindowEnumerator::previewWindowCount(const Url& appURL, Completion<std::size_t> completion) {
    previewItems(appURL, [completion = std::move(completion)](const std::vector<PreviewItem>& items) {
        completion(items.size());
    });
}

std::optional<Url> WindowEnumerator::firstBundleURL(const std::string& bundleID) const {
    for (const RunningApplication& app : workspace_.runningApplications()) {
        // A running application without a bundle URL is passed over, as a later one with the same
        // identifier may have it.
        if (app.bundleIdentifier == bundleID && app.bundleUrl) {
            return app.bundleUrl;
        }
    }
    return std::nullopt;
}

void WindowEnumerator::previewWindows(const std::string& bundleID,
                                      Completion<std::vector<SystemWindow>> completion) {
    if (const auto url = firstBundleURL(bundleID)) {
        previewWindows(*url, std::move(completion));
        return;
    }
    // No running application gave a URL, so only the identifier recorded with the window can
    // decide; there is no process number to match against.
    allWindows([bundleID, completion = std::move(completion)](std::vector<SystemWindow> all) {
        auto windows = where<SystemWindow>(std::move(all), [&](const SystemWindow& window) {
            return window.ownerBundleID == bundleID && isPreviewEligible(window);
        });
        std::stable_sort(windows.begin(), windows.end(), previewSort);
        completion(std::move(windows));
    });
}

void WindowEnumerator::previewItems(const std::string& bundleID,
                                    Completion<std::vector<PreviewItem>> completion) {
    if (const auto url = firstBundleURL(bundleID)) {
        previewItems(*url, std::move(completion));
        return;
    }
    // On this fallback route each window becomes one item in the order of previewSort; tabs are
    // not read and near-duplicates stay.
    previewWindows(bundleID, [completion = std::move(completion)](const std::vector<SystemWindow>& windows) {
        std::vector<PreviewItem> items;
        for (const SystemWindow& window : windows) {
            items.push_back(PreviewItem::windowItem(window));
        }
        completion(std::move(items));
    });
}

// ---- one process ----

void WindowEnumerator::windows(std::int32_t pid, Completion<std::vector<SystemWindow>> completion) {
    // Every listed window of the process, in listing order and without the preview rules, so
    // windowCount also counts untitled and small ones that previewWindows leaves out.
    allWindows([pid, completion = std::move(completion)](std::vector<SystemWindow> all) {
        completion(where<SystemWindow>(std::move(all),
                                       [pid](const SystemWindow& window) { return window.ownerPID == pid; }));
    });
}

void WindowEnumerator::windowCount(std::int32_t pid, Completion<std::size_t> completion) {
    windows(pid, [completion = std::move(completion)](const std::vector<SystemWindow>& list) {
        completion(list.size());
    });
}

void WindowEnumerator::previewWindows(std::int32_t pid, Completion<std::vector<SystemWindow>> completion) {
    windows(pid, [completion = std::move(completion)](std::vector<SystemWindow> list) {
        // Near-duplicates are kept here; removing them is left to itemsOf.
        auto eligible = where<SystemWindow>(std::move(list), isPreviewEligible);
        std::stable_sort(eligible.begin(), eligible.end(), previewSort);
        completion(std::move(eligible));
    });
}

} // namespace korvane
