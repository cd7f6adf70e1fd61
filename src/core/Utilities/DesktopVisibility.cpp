#include "Utilities/DesktopVisibility.hpp"

#include "Foundation/SharedInstance.hpp"
#include "Platform/Platform.hpp"
#include "Utilities/WindowFrameCoordinates.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvane {
namespace {

constexpr const char* ownBundleIdentifier = "com.korvane.app";
constexpr const char* dockBundleIdentifier = "com.apple.dock";
// The file manager that owns the desktop; on hosts where another application draws the desktop,
// that application counts as it (`ownsDesktopWindow`).
constexpr const char* finderBundleIdentifier = "com.apple.finder";
constexpr const char* systemUIServerBundleIdentifier = "com.apple.systemuiserver";

constexpr const char* showDesktopNotification = "com.apple.showdesktop.awake";
constexpr const char* activeSpaceDidChangeNotification = "com.apple.spaces.activeSpaceDidChange";

// The pool re-checks every 0.25 s and each auto-hiding dock every 0.05 s; one detection per
// display in this time keeps the window-list and Accessibility queries cheap. Where the platform
// counts its changes, an answer also stays while nothing it was read from has changed.
constexpr double fullScreenCacheLifetime = 0.2;
// Windows up to this size in both directions (badges, tiny helper windows) do not hide the
// desktop.
constexpr double obscuringWindowMinimum = 40;
// A focused full-screen window reported this close beside a display (its frame read in the other
// coordinate space) still counts as showing on it.
constexpr double fullScreenFrameSlack = 20;
// With the menu bar and the Dock both hidden, less than this remains above the visible frame...
constexpr double hiddenMenuBarInset = 8;
// ...and the visible frame keeps more than this share of the display's height.
constexpr double hiddenChromeHeightRatio = 0.97;
// Two frames whose origins differ by less than this belong to the same display.
constexpr double sameDisplayTolerance = 2;

// What a check read, as far as the platform tells its changes: the same inputs give the same
// answer.
struct Inputs {
    std::uint64_t windows = 0;
    std::uint64_t screens = 0;
    bool trusted = false;
    Rect frame;
    Rect visibleFrame;

    bool operator==(const Inputs&) const = default;
};

// nullopt where the platform does not count its window or screen changes.
std::optional<Inputs> currentInputs(Platform& platform, const Screen& screen) {
    const auto windows = platform.windowList().changeCount();
    const auto screens = platform.screens().changeCount();
    if (!windows || !screens) {
        return std::nullopt;
    }
    return Inputs{*windows, *screens, platform.accessibility().isProcessTrusted(), screen.frame,
                  screen.visibleFrame};
}

// One answer per display, reused for `lifetime` seconds and, where the platform counts its
// changes, for as long as nothing it was read from has changed.
template <class Value> class DisplayCache {
public:
    template <class Read> Value get(Platform& platform, const Screen& screen, double lifetime, Read read) {
        const auto inputs = currentInputs(platform, screen);
        const double now = platform.scheduler().uptime();
        const std::string key = DesktopVisibility::screenCacheKey(screen);
        if (const auto it = entries_.find(key);
            it != entries_.end() &&
            (now - it->second.at < lifetime || (inputs && it->second.inputs == inputs))) {
            return it->second.value;
        }
        return entries_.insert_or_assign(key, Entry{read(), now, inputs}).first->second.value;
    }

private:
    struct Entry {
        Value value;
        double at = 0;
        std::optional<Inputs> inputs;
    };

    std::map<std::string, Entry> entries_;
};

struct State {
    bool isShowDesktopActive = false;
    bool isMonitoring = false;
    DisplayCache<bool> fullScreenCache;
    // Other applications' window frames on each display.
    DisplayCache<std::vector<Rect>> appWindowFramesCache;
    // Process-wide observers: they stay until another platform is installed.
    std::vector<Cancellable> observers;

    static State& instance() {
        static State state;
        static const bool registered = [] {
            SharedInstances::onReset([] { state = State(); });
            return true;
        }();
        (void)registered;
        return state;
    }
};

bool hasBundleIdentifier(const std::optional<RunningApplication>& application,
                         std::initializer_list<const char*> identifiers) {
    if (!application || !application->bundleIdentifier) {
        return false;
    }
    for (const char* identifier : identifiers) {
        if (*application->bundleIdentifier == identifier) {
            return true;
        }
    }
    return false;
}

// The file manager that owns the desktop, or the application that draws it in its place: in front,
// the user is looking at the desktop.
bool ownsDesktop(const std::optional<RunningApplication>& application) {
    return application &&
           (application->ownsDesktopWindow || hasBundleIdentifier(application, {finderBundleIdentifier}));
}

// A number as the window server or Accessibility hands it over: a real or an integer object.
std::optional<double> cgFloat(const PropertyValue* value) {
    if (value == nullptr) {
        return std::nullopt;
    }
    if (const auto* real = value->get<double>()) {
        return *real;
    }
    if (const auto* integer = value->get<std::int64_t>()) {
        return static_cast<double>(*integer);
    }
    return std::nullopt;
}

const PropertyValue* entry(const PropertyDictionary& dictionary, const char* key) {
    const auto it = dictionary.find(key);
    return it == dictionary.end() ? nullptr : &it->second;
}

// ---- Accessibility readers ----

std::optional<AXUIElement> axElement(const Accessibility& accessibility, AXUIElement element,
                                     const std::string& attribute) {
    AXValue value;
    if (accessibility.copyAttributeValue(element, attribute, value) != AXErrorCode::success) {
        return std::nullopt;
    }
    if (const auto* found = value.get<AXUIElement>(); found != nullptr && found->handle != 0) {
        return *found;
    }
    return std::nullopt;
}

bool axBool(const Accessibility& accessibility, AXUIElement element, const std::string& attribute) {
    AXValue value;
    if (accessibility.copyAttributeValue(element, attribute, value) != AXErrorCode::success) {
        return false;
    }
    if (const auto* flag = value.get<bool>()) {
        return *flag;
    }
    if (const auto* integer = value.get<std::int64_t>()) {
        return *integer != 0;
    }
    if (const auto* real = value.get<double>()) {
        return *real != 0;
    }
    return false;
}

// The element's frame in the top-left space of Accessibility, when both parts read and the
// frame has some size.
std::optional<Rect> axFrame(const Accessibility& accessibility, AXUIElement element) {
    AXValue position;
    AXValue size;
    if (accessibility.copyAttributeValue(element, "AXPosition", position) != AXErrorCode::success ||
        accessibility.copyAttributeValue(element, "AXSize", size) != AXErrorCode::success) {
        return std::nullopt;
    }
    const auto* origin = position.get<Point>();
    const auto* extent = size.get<Size>();
    if (origin == nullptr || extent == nullptr) {
        return std::nullopt;
    }
    const Rect frame(*origin, *extent);
    if (!(frame.width() > 1 && frame.height() > 1)) {
        return std::nullopt;
    }
    return frame;
}

// ---- the checks ----

// The frame covers the display as it stands, or converted from the top-left space when it lies
// entirely off the display as it stands.
bool frameCovers(const Screen& screen, const Rect& frame) {
    if (WindowFrameCoordinates::frameCoversDisplay(frame, screen.frame)) {
        return true;
    }
    if (screen.frame.intersects(frame)) {
        return false;
    }
    return WindowFrameCoordinates::frameCoversDisplay(WindowFrameCoordinates::appKitFrame(frame),
                                                      screen.frame);
}

bool frontmostAppCovers(Platform& platform, const Screen& screen) {
    Accessibility& accessibility = platform.accessibility();
    if (!accessibility.isProcessTrusted()) {
        return false;
    }
    const auto frontmost = platform.workspace().frontmostApplication();
    if (!frontmost || ownsDesktop(frontmost) ||
        hasBundleIdentifier(frontmost, {ownBundleIdentifier, dockBundleIdentifier})) {
        return false;
    }
    const AXUIElement application = accessibility.createApplication(frontmost->processIdentifier);
    const auto window = axElement(accessibility, application, "AXFocusedWindow");
    if (!window) {
        return false;
    }
    const bool isFullScreen = axBool(accessibility, *window, "AXFullScreen");
    if (const auto frame = axFrame(accessibility, *window)) {
        if (frameCovers(screen, *frame)) {
            return true;
        }
        return isFullScreen &&
               screen.frame.intersects(frame->insetBy(-fullScreenFrameSlack, -fullScreenFrameSlack));
    }
    if (!isFullScreen) {
        return false;
    }
    const Screens& screens = platform.screens();
    if (screens.screens().size() == 1) {
        return true;
    }
    const auto main = screens.mainScreen();
    return main && *main == screen;
}

// The bounds of an entry that is another application's ordinary window of some size.
std::optional<Rect> appWindowBounds(const PropertyDictionary& window, std::int32_t ownPID) {
    const auto* layer = entry(window, WindowInfoKey::layer);
    if (layer == nullptr || layer->get<std::int64_t>() == nullptr || *layer->get<std::int64_t>() != 0) {
        return std::nullopt;
    }
    const auto* owner = entry(window, WindowInfoKey::ownerPID);
    const auto* pid = owner != nullptr ? owner->get<std::int64_t>() : nullptr;
    if (pid == nullptr || *pid < std::numeric_limits<std::int32_t>::min() ||
        *pid > std::numeric_limits<std::int32_t>::max() || *pid == ownPID) {
        return std::nullopt;
    }
    const auto* nameValue = entry(window, WindowInfoKey::ownerName);
    const auto* name = nameValue != nullptr ? nameValue->get<std::string>() : nullptr;
    if (name != nullptr && (*name == "Window Server" || *name == "Dock")) {
        return std::nullopt;
    }
    const auto* boundsValue = entry(window, WindowInfoKey::bounds);
    const auto* bounds = boundsValue != nullptr ? boundsValue->get<PropertyDictionary>() : nullptr;
    if (bounds == nullptr) {
        return std::nullopt;
    }
    const auto x = cgFloat(entry(*bounds, "X"));
    const auto y = cgFloat(entry(*bounds, "Y"));
    const auto width = cgFloat(entry(*bounds, "Width"));
    const auto height = cgFloat(entry(*bounds, "Height"));
    if (!x || !y || !width || !height || !(*width > 1 && *height > 1)) {
        return std::nullopt;
    }
    return Rect(*x, *y, *width, *height);
}

// Other applications' ordinary on-screen windows on the display, front to back, in the
// bottom-left space.
std::vector<Rect> readAppWindowFrames(Platform& platform, const Screen& screen) {
    const auto list = platform.windowList().copyWindowInfo(
        WindowListOption::onScreenOnly | WindowListOption::excludeDesktopElements, nullWindowID);
    if (!list) {
        return {};
    }
    const std::int32_t ownPID = platform.application().processIdentifier();
    std::vector<Rect> frames;
    for (const auto& window : *list) {
        if (const auto bounds = appWindowBounds(window, ownPID)) {
            const Rect frame = WindowFrameCoordinates::appKitFrame(*bounds);
            if (frame.intersects(screen.frame)) {
                frames.push_back(frame);
            }
        }
    }
    return frames;
}

std::vector<Rect> appWindowFrames(Platform& platform, const Screen& screen) {
    return State::instance().appWindowFramesCache.get(platform, screen, 0,
                                                      [&] { return readAppWindowFrames(platform, screen); });
}

// Menu bar and Dock both hidden: what a full-screen application does, unless the desktop's own
// owners are in front.
bool chromeHiddenByFrontmostApp(Platform& platform, const Screen& screen) {
    if (!platform.screens().hasMenuBar()) {
        return false;
    }
    const double topInset = screen.frame.maxY() - screen.visibleFrame.maxY();
    const double visibleRatio = screen.visibleFrame.height() / std::max(screen.frame.height(), 1.0);
    if (!(topInset < hiddenMenuBarInset && visibleRatio > hiddenChromeHeightRatio)) {
        return false;
    }
    const auto frontmost = platform.workspace().frontmostApplication();
    return !ownsDesktop(frontmost) &&
           !hasBundleIdentifier(frontmost, {ownBundleIdentifier, dockBundleIdentifier});
}

bool detectFullScreen(Platform& platform, const Screen& screen) {
    if (frontmostAppCovers(platform, screen)) {
        return true;
    }
    for (const Rect& frame : appWindowFrames(platform, screen)) {
        if (frameCovers(screen, frame)) {
            return true;
        }
    }
    return chromeHiddenByFrontmostApp(platform, screen);
}

bool screenHasKeyboardFocus(Platform& platform, const Screen& screen) {
    const Screens& screens = platform.screens();
    if (screens.screens().size() <= 1) {
        return true;
    }
    const auto main = screens.mainScreen();
    if (!main) {
        return true;
    }
    return std::abs(screen.frame.minX() - main->frame.minX()) < sameDisplayTolerance &&
           std::abs(screen.frame.minY() - main->frame.minY()) < sameDisplayTolerance;
}

} // namespace

void DesktopVisibility::startMonitoringIfNeeded() {
    State& state = State::instance();
    if (state.isMonitoring) {
        return;
    }
    state.isMonitoring = true;
    Platform& platform = Platform::current();
    NotificationCenter& center = platform.distributedNotificationCenter();
    Scheduler& loop = platform.scheduler();
    // Both act on a later turn, so a check already under way sees the flag unchanged.
    center
        .addObserver(showDesktopNotification,
                     [&loop] {
                         loop.post([] {
                             State& current = State::instance();
                             current.isShowDesktopActive = !current.isShowDesktopActive;
                             Logger::dock().debug("Show Desktop toggled — active: %{bool}d.",
                                                  current.isShowDesktopActive);
                         });
                     })
        .store(state.observers);
    center
        .addObserver(activeSpaceDidChangeNotification,
                     [&loop] { loop.post([] { State::instance().isShowDesktopActive = false; }); })
        .store(state.observers);
    Logger::dock().debug("Desktop visibility monitoring started.");
}

bool DesktopVisibility::isShowDesktopActive() {
    return State::instance().isShowDesktopActive;
}

void DesktopVisibility::setShowDesktopActive(bool active) {
    State::instance().isShowDesktopActive = active;
}

bool DesktopVisibility::hasFullScreenWindow(const Screen& screen) {
    Platform& platform = Platform::current();
    return State::instance().fullScreenCache.get(platform, screen, fullScreenCacheLifetime,
                                                 [&] { return detectFullScreen(platform, screen); });
}

bool DesktopVisibility::hasObscuringAppWindows(const Screen& screen) {
    for (const Rect& frame : appWindowFrames(Platform::current(), screen)) {
        if (frame.width() > obscuringWindowMinimum && frame.height() > obscuringWindowMinimum) {
            return true;
        }
    }
    return false;
}

bool DesktopVisibility::shouldKeepDocksVisible(const std::optional<Screen>& screen) {
    if (isShowDesktopActive()) {
        return true;
    }
    Platform& platform = Platform::current();
    const auto frontmost = platform.workspace().frontmostApplication();
    if (ownsDesktop(frontmost) ||
        hasBundleIdentifier(frontmost, {systemUIServerBundleIdentifier, ownBundleIdentifier})) {
        return true;
    }
    if (!screen) {
        return false;
    }
    if (hasObscuringAppWindows(*screen)) {
        return false;
    }
    if (!frontmost || frontmost->activationPolicy != RunningApplication::ActivationPolicy::regular) {
        return true;
    }
    return !screenHasKeyboardFocus(platform, *screen);
}

std::string DesktopVisibility::screenCacheKey(const Screen& screen) {
    const auto truncated = [](double value) {
        return std::to_string(static_cast<long long>(std::trunc(value)));
    };
    return truncated(screen.frame.minX()) + ":" + truncated(screen.frame.minY()) + ":" +
           truncated(screen.frame.width());
}

} // namespace korvane
