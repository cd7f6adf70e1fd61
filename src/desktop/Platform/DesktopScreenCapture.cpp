/*
 * Answers screen-capture requests from an X11 image source and turns window-list dictionaries into
 * typed windows that can be shared. Every request first checks that the image source exists and is
 * available. Listing then joins the window list with the running applications by process
 * identifier, while the image calls hand a window id to the source. The two calls that take a
 * completion do their work at once and post only the answer to the scheduler; createWindowImage
 * returns its answer directly.
 */
#include "Platform/DesktopScreenCapture.hpp"

#include "Platform/DesktopImages.hpp"
#include "Platform/DesktopScreens.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace korvane {
namespace {

constexpr const char* unavailable = "Screen capture is not available on this system.";

// Only a value stored as std::int64_t counts: a missing key and a value of another type, such as a
// double, both give nullopt. The cast does not check the range, so T must be wide enough for what
// the list stores under that key.
template <class T> std::optional<T> number(const PropertyDictionary& entry, const char* key) {
    const auto found = entry.find(key);
    if (found == entry.end()) {
        return std::nullopt;
    }
    if (const auto* integer = found->second.get<std::int64_t>()) {
        return static_cast<T>(*integer);
    }
    return std::nullopt;
}

// An entry without a bounds dictionary gives a default Rect. Within the dictionary each coordinate
// is read on its own, so one that is missing leaves the other three intact.
Rect bounds(const PropertyDictionary& entry) {
    const auto found = entry.find(WindowInfoKey::bounds);
    const auto* dictionary = found != entry.end() ? found->second.get<PropertyDictionary>() : nullptr;
    if (dictionary == nullptr) {
        return {};
    }
    // A coordinate may be stored as a double or as an integer: 12.5 and 12 are both accepted. A
    // missing key, or a value of any other type, reads as 0.
    const auto value = [&](const char* key) {
        const auto it = dictionary->find(key);
        if (it == dictionary->end()) {
            return 0.0;
        }
        if (const auto* real = it->second.get<double>()) {
            return *real;
        }
        const auto* integer = it->second.get<std::int64_t>();
        return integer != nullptr ? static_cast<double>(*integer) : 0.0;
    };
    return {value("X"), value("Y"), value("Width"), value("Height")};
}

} // namespace

DesktopScreenCapture::DesktopScreenCapture(Scheduler& loop, X11Connection* x11, const WindowList& windows,
                                           const Workspace& workspace)
    : loop_(loop), windows_(windows), workspace_(workspace) {
    if (x11 != nullptr) {
        images_ = std::make_unique<X11WindowImages>(*x11);
    }
}

// The image source is made in the constructor only when there is an X11 connection, so the null
// test covers running without a server. The methods below rely on this check before they
// dereference images_.
bool DesktopScreenCapture::preflightScreenCaptureAccess() const {
    return images_ != nullptr && images_->isAvailable();
}

std::optional<SCWindow>
DesktopScreenCapture::shareableWindow(const PropertyDictionary& entry,
                                      const std::vector<RunningApplication>& running) {
    const auto windowID = number<std::uint32_t>(entry, WindowInfoKey::number);
    if (!windowID) {
        return std::nullopt;
    }
    SCWindow window;
    window.windowID = *windowID;
    window.frame = bounds(entry);
    window.windowLayer = number<std::int64_t>(entry, WindowInfoKey::layer).value_or(0);
    if (const auto title = entry.find(WindowInfoKey::name); title != entry.end()) {
        if (const auto* text = title->second.get<std::string>()) {
            window.title = *text;
        }
    }
    // A missing flag keeps the default that SCWindow gives it, while a flag stored as anything but
    // a bool becomes false. The normal-window flag below follows the same rule.
    if (const auto onScreen = entry.find(WindowInfoKey::isOnscreen); onScreen != entry.end()) {
        const auto* flag = onScreen->second.get<bool>();
        window.isOnScreen = flag != nullptr && *flag;
    }
    if (const auto normal = entry.find(WindowInfoKey::isNormalWindow); normal != entry.end()) {
        const auto* flag = normal->second.get<bool>();
        window.isNormalWindow = flag != nullptr && *flag;
    }
    // An entry without an owner pid leaves owningApplication as SCWindow initialises it. With a
    // pid an owner is filled in even if no running application matches; its bundle identifier is
    // then empty.
    if (const auto pid = number<std::int32_t>(entry, WindowInfoKey::ownerPID)) {
        SCRunningApplication owner{*pid, {}, {}};
        const auto application = std::find_if(running.begin(), running.end(),
                                              [&](const auto& app) { return app.processIdentifier == *pid; });
        if (application != running.end()) {
            owner.bundleIdentifier = application->bundleIdentifier.value_or("");
            owner.applicationName = application->localizedName;
        }
        // The window list's own owner name is a fallback: it is used when no running application
        // had the pid, or when the one that did has an empty localized name.
        if (const auto name = entry.find(WindowInfoKey::ownerName);
            name != entry.end() && owner.applicationName.empty()) {
            if (const auto* text = name->second.get<std::string>()) {
                owner.applicationName = *text;
            }
        }
        window.owningApplication = owner;
    }
    return window;
}

void DesktopScreenCapture::getShareableContent(bool excludingDesktopWindows, bool onScreenWindowsOnly,
                                               std::function<void(ShareableContentResult)> completion) {
    ShareableContentResult result;
    if (!preflightScreenCaptureAccess()) {
        result.errorDescription = unavailable;
    } else {
        SCShareableContent content;
        // The ids are the numbers that DesktopScreens stores as NSScreenNumber, so a display
        // listed here can be matched to its Screen.
        for (const QScreen* screen : QGuiApplication::screens()) {
            content.displays.push_back({DesktopScreens::displayNumber(*screen)});
        }
        CGWindowListOption options =
            onScreenWindowsOnly ? WindowListOption::onScreenOnly : WindowListOption::all;
        if (excludingDesktopWindows) {
            options |= WindowListOption::excludeDesktopElements;
        }
        // Read once before the loop, so that all windows are matched against the same set of
        // processes.
        const auto running = workspace_.runningApplications();
        // A list that cannot be had counts as empty, so the answer still carries the displays.
        // value_or returns the vector by value here, which keeps it alive for the whole loop after
        // the optional is gone.
        for (const auto& entry :
             windows_.copyWindowInfo(options, nullWindowID).value_or(std::vector<PropertyDictionary>{})) {
            if (auto window = shareableWindow(entry, running)) {
                content.windows.push_back(std::move(*window));
            }
        }
        result.content = std::move(content);
    }
    // The task owns both the completion and the result, so it refers neither to this object nor to
    // the caller's stack when it runs.
    loop_.post([completion = std::move(completion), result = std::move(result)] { completion(result); });
}

void DesktopScreenCapture::captureWindowImage(const SCWindow& window, int width, int height,
                                              std::function<void(ScreenshotResult)> completion) {
    ScreenshotResult result;
    // Each side is raised to at least 1 on its own: a request for 0 by 200 captures at 1 by 200.
    if (!preflightScreenCaptureAccess()) {
        result.errorDescription = unavailable;
    } else if (auto image = images_->capture(window.windowID, std::max(width, 1), std::max(height, 1))) {
        result.image = DesktopImages::fromQImage(std::move(*image));
    } else {
        result.errorDescription = "The window has no image to capture.";
    }
    loop_.post([completion = std::move(completion), result = std::move(result)] { completion(result); });
}

// Passes no size, so the capture's own defaults apply. No access and a failed capture both come
// back as nullopt, without a reason.
std::optional<Image> DesktopScreenCapture::createWindowImage(std::uint32_t windowID) {
    if (!preflightScreenCaptureAccess()) {
        return std::nullopt;
    }
    auto image = images_->capture(windowID);
    return image ? std::optional(DesktopImages::fromQImage(std::move(*image))) : std::nullopt;
}

} // namespace korvane
