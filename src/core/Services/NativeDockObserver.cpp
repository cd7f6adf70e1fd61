/*
 * Subscribes to selection changes in the system Dock's item list through Accessibility and turns
 * them into hovered or unhovered callbacks. start() sets the subscription up and begins a
 * repeating check, which compares the Dock's process with the recorded one and subscribes again
 * when they differ. The observer handle, the list element and the process identifier describe one
 * subscription: setupObserver fills them in and tearDown clears them together. The announcement
 * handler is given no item, so it reads the list's current selection and resolves that to a
 * running application.
 */
#include "Services/NativeDockObserver.hpp"

#include "Foundation/Logger.hpp"

#include <algorithm>

namespace korvane {
namespace {

constexpr const char* dockBundleIdentifier = "com.apple.dock";
// Adding and removing the registration must use the same name, so both take it from here.
constexpr const char* selectedChildrenChanged = "AXSelectedChildrenChanged";
constexpr const char* applicationDockItem = "AXApplicationDockItem";
// Often enough that previews come back soon after the Dock restarts, rare enough to cost nothing.
constexpr double healthCheckInterval = 5.0;

// The value as a list of elements; nullopt when it is anything else.
std::optional<std::vector<AXUIElement>> elements(const AXValue& value) {
    const auto* array = value.get<AXValueArray>();
    if (array == nullptr) {
        return std::nullopt;
    }
    // An empty array gives an empty list, not nullopt, so a caller that needs an element must test
    // for both.
    std::vector<AXUIElement> out;
    for (const AXValue& element : *array) {
        const auto* handle = element.get<AXUIElement>();
        // One entry of another type rejects the whole array, so callers never work on a partial
        // list.
        if (handle == nullptr) {
            return std::nullopt;
        }
        out.push_back(*handle);
    }
    return out;
}

} // namespace

NativeDockObserver::NativeDockObserver(Accessibility& accessibility, Workspace& workspace, Scheduler& loop)
    : accessibility_(accessibility), workspace_(workspace), loop_(loop) {}

NativeDockObserver::~NativeDockObserver() {
    stop();
}

void NativeDockObserver::start() {
    if (isRunning_) {
        return;
    }
    // Returning before isRunning_ is set lets a later start() try again once the permission has
    // been granted.
    if (!accessibility_.isProcessTrusted()) {
        Logger::preview().error("Native Dock observer not started — Accessibility not granted.");
        return;
    }
    setupObserver();
    startHealthCheck();
    // Running even when the set-up failed: the health check keeps trying.
    isRunning_ = true;
    Logger::preview().info("Native Dock observer started.");
}

void NativeDockObserver::stop() {
    if (!isRunning_) {
        return;
    }
    // The timer goes first: tearDown sets the recorded process to 0, so a check that still ran
    // afterwards would see a changed Dock and subscribe again.
    healthCheckTimer.cancel();
    tearDown();
    isRunning_ = false;
    Logger::preview().info("Native Dock observer stopped.");
}

std::optional<RunningApplication> NativeDockObserver::runningDock() const {
    for (const RunningApplication& application : workspace_.runningApplications()) {
        if (application.bundleIdentifier == dockBundleIdentifier) {
            return application;
        }
    }
    return std::nullopt;
}

void NativeDockObserver::setupObserver() {
    const auto dock = runningDock();
    if (!dock) {
        Logger::preview().error("Native Dock process not found.");
        return;
    }
    // Recorded before the list is looked for, so a Dock without a usable list is not retried
    // until its process changes.
    currentDockPID = dock->processIdentifier;
    const auto list = findDockList(accessibility_.createApplication(currentDockPID));
    if (!list) {
        Logger::preview().error("Native Dock AXList not found.");
        return;
    }
    dockListElement = list;

    // Starts at 0 so that the test below can also reject a call that reports success but fills in
    // no handle.
    AXObserverRef observer = 0;
    const AXError error = accessibility_.createObserver(
        currentDockPID,
        lifetime_.guardLater(loop_, [](NativeDockObserver& self) { self.handleSelectionChanged(); }),
        observer);
    if (error != AXErrorCode::success || observer == 0) {
        Logger::preview().error("AXObserverCreate failed for Dock (%d).", error);
        return;
    }
    // Whether the Dock accepts the registration shows only in whether announcements arrive.
    (void)accessibility_.addNotification(observer, *dockListElement, selectedChildrenChanged);
    axObserver = observer;
}

void NativeDockObserver::startHealthCheck() {
    // The timer is ours, so no tick can outlive the observer.
    healthCheckTimer = loop_.every(healthCheckInterval, [this] { checkDockProcess(); });
}

void NativeDockObserver::checkDockProcess() {
    // With no Dock running this test fails as well, so each check tears down and sets up again
    // until a Dock appears.
    if (const auto dock = runningDock(); dock && dock->processIdentifier == currentDockPID) {
        return;
    }
    Logger::preview().notice("Dock process changed — re-subscribing AX observer.");
    tearDown();
    setupObserver();
}

void NativeDockObserver::tearDown() {
    // The list can be set without an observer, when creating the observer failed, so each step
    // tests the handles it uses. The registration is removed before the release because removing
    // it needs the observer handle.
    if (axObserver && dockListElement) {
        (void)accessibility_.removeNotification(*axObserver, *dockListElement, selectedChildrenChanged);
    }
    if (axObserver) {
        accessibility_.releaseObserver(*axObserver);
    }
    axObserver.reset();
    dockListElement.reset();
    // If the next set-up finds no Dock, this stays 0. A Dock that later appears as process 812,
    // say, then differs from 0 and the next check subscribes to it.
    currentDockPID = 0;
}

// Calls at most one callback per announcement: hovered when the selected item resolves to a
// running application, unhovered when any step on the way fails. A failed read therefore ends a
// hover instead of leaving the previous one standing.
void NativeDockObserver::handleSelectionChanged() {
    // tearDown clears the list, so an announcement handled after it ends here and calls neither
    // callback.
    if (!dockListElement) {
        return;
    }
    // Both callbacks are optional, and calling an empty std::function would throw.
    const auto unhovered = [this] {
        if (onDockItemUnhovered) {
            onDockItemUnhovered();
        }
    };
    AXValue value;
    if (accessibility_.copyAttributeValue(*dockListElement, "AXSelectedChildren", value) !=
        AXErrorCode::success) {
        unhovered();
        return;
    }
    const auto selected = elements(value);
    // The test for an empty list also guards front() below, which is undefined on an empty vector.
    if (!selected || selected->empty()) {
        unhovered();
        return;
    }
    // Folders, the trash and the like are Dock items too, but no application's.
    const AXUIElement item = selected->front();
    // An unreadable subrole is nullopt, which differs from the constant, so such an item counts as
    // no application.
    if (subrole(item) != applicationDockItem) {
        unhovered();
        return;
    }
    // The Dock also shows applications that are not running; those resolve to nothing and end the
    // hover.
    const auto application = resolveRunningApp(item);
    if (!application) {
        unhovered();
        return;
    }
    if (onDockItemHovered) {
        onDockItemHovered(*application, screenRect(item));
    }
}

// Looks only at the application's direct children and returns the first one with the list role. A
// child whose role cannot be read is passed over and the search goes on.
std::optional<AXUIElement> NativeDockObserver::findDockList(AXUIElement application) const {
    AXValue value;
    if (accessibility_.copyAttributeValue(application, "AXChildren", value) != AXErrorCode::success) {
        return std::nullopt;
    }
    const auto children = elements(value);
    if (!children) {
        return std::nullopt;
    }
    for (const AXUIElement child : *children) {
        AXValue role;
        if (accessibility_.copyAttributeValue(child, "AXRole", role) == AXErrorCode::success &&
            role == AXValue("AXList")) {
            return child;
        }
    }
    return std::nullopt;
}

std::optional<std::string> NativeDockObserver::subrole(AXUIElement element) const {
    AXValue value;
    if (accessibility_.copyAttributeValue(element, "AXSubrole", value) != AXErrorCode::success) {
        return std::nullopt;
    }
    if (const auto* text = value.get<std::string>()) {
        return *text;
    }
    return std::nullopt;
}

// Tries the bundle identifier behind the item's URL first, then the title the Dock shows. Both
// searches use the same snapshot of running applications, and the first match wins.
std::optional<RunningApplication> NativeDockObserver::resolveRunningApp(AXUIElement item) const {
    const auto running = workspace_.runningApplications();
    AXValue url;
    if (accessibility_.copyAttributeValue(item, "AXURL", url) == AXErrorCode::success && url.is<Url>()) {
        // The identifier is known to have a value inside this block, so an application without one
        // cannot match by both being absent.
        if (const auto identifier = workspace_.bundleIdentifier(*url.get<Url>())) {
            const auto match =
                std::find_if(running.begin(), running.end(), [&](const RunningApplication& app) {
                    return app.bundleIdentifier == identifier;
                });
            // When no running application has this identifier, control falls through to the search
            // by title.
            if (match != running.end()) {
                return *match;
            }
        }
    }
    // Items without a readable bundle still carry the name the Dock shows for them.
    AXValue title;
    if (accessibility_.copyAttributeValue(item, "AXTitle", title) == AXErrorCode::success) {
        if (const auto* name = title.get<std::string>()) {
            const auto match =
                std::find_if(running.begin(), running.end(),
                             [&](const RunningApplication& app) { return app.localizedName == *name; });
            if (match != running.end()) {
                return *match;
            }
        }
    }
    return std::nullopt;
}

// Position and size are read separately; a part that cannot be read keeps the default of Rect, and
// the hover is still reported.
Rect NativeDockObserver::screenRect(AXUIElement item) const {
    AXValue position;
    AXValue size;
    Rect frame;
    if (accessibility_.copyAttributeValue(item, "AXPosition", position) == AXErrorCode::success &&
        position.is<Point>()) {
        frame.origin = *position.get<Point>();
    }
    if (accessibility_.copyAttributeValue(item, "AXSize", size) == AXErrorCode::success && size.is<Size>()) {
        frame.size = *size.get<Size>();
    }
    return frame;
}

} // namespace korvane
