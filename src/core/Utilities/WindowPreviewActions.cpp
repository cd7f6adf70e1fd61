#include "Utilities/WindowPreviewActions.hpp"

#include "Foundation/Logger.hpp"
#include "Platform/Platform.hpp"
#include "Services/BrowserTabEnumerator.hpp"

#include <cmath>
#include <limits>

namespace korvane {
namespace {

Accessibility& accessibility() {
    return Platform::current().accessibility();
}

} // namespace

bool WindowPreviewActions::isTrusted(const char* actionText) {
    if (accessibility().isProcessTrusted()) {
        return true;
    }
    Logger::preview().error("Cannot %{public}s: Accessibility permission not granted.", actionText);
    return false;
}

std::string WindowPreviewActions::axTitle(AXUIElement element) {
    AXValue value;
    if (accessibility().copyAttributeValue(element, "AXTitle", value) != AXErrorCode::success) {
        return {};
    }
    const auto* title = value.get<std::string>();
    return title != nullptr ? *title : std::string();
}

Rect WindowPreviewActions::axBounds(AXUIElement element) {
    Rect bounds;
    AXValue position;
    if (accessibility().copyAttributeValue(element, "AXPosition", position) == AXErrorCode::success) {
        if (const auto* point = position.get<Point>()) {
            bounds.origin = *point;
        }
    }
    AXValue size;
    if (accessibility().copyAttributeValue(element, "AXSize", size) == AXErrorCode::success) {
        if (const auto* extent = size.get<Size>()) {
            bounds.size = *extent;
        }
    }
    return bounds;
}

double WindowPreviewActions::boundsDistance(const Rect& a, const Rect& b) {
    return std::hypot(a.midX() - b.midX(), a.midY() - b.midY());
}

std::optional<AXUIElement> WindowPreviewActions::axElement(const SystemWindow& window) {
    Accessibility& ax = accessibility();
    AXValue value;
    if (ax.copyAttributeValue(ax.createApplication(window.ownerPID), "AXWindows", value) !=
        AXErrorCode::success) {
        return std::nullopt;
    }
    const auto* list = value.get<AXValueArray>();
    if (list == nullptr || list->empty()) {
        return std::nullopt;
    }
    std::vector<AXUIElement> windows;
    for (const AXValue& item : *list) {
        const auto* element = item.get<AXUIElement>();
        if (element == nullptr) {
            return std::nullopt;
        }
        windows.push_back(*element);
    }
    if (!window.title.empty()) {
        for (const AXUIElement element : windows) {
            if (axTitle(element) == window.title) {
                return element;
            }
        }
    }
    if (windows.size() == 1) {
        return windows.front();
    }
    // Untitled, or titled differently: the window whose centre lies nearest; ties keep the first.
    AXUIElement nearest = windows.front();
    double best = std::numeric_limits<double>::infinity();
    for (const AXUIElement element : windows) {
        const double distance = boundsDistance(axBounds(element), window.frame);
        if (distance < best) {
            best = distance;
            nearest = element;
        }
    }
    return nearest;
}

std::optional<AXUIElement> WindowPreviewActions::axWindow(const SystemWindow& window) {
    return axElement(window);
}

void WindowPreviewActions::activateOwner(const SystemWindow& window) {
    Workspace& workspace = Platform::current().workspace();
    for (const RunningApplication& app : workspace.runningApplications()) {
        if (app.processIdentifier == window.ownerPID) {
            workspace.activate(app);
            return;
        }
    }
}

bool WindowPreviewActions::focusWindow(const SystemWindow& window) {
    bool raised = false;
    if (isTrusted("raise window")) {
        if (const auto element = axWindow(window)) {
            accessibility().performAction(*element, "AXRaise");
            accessibility().setAttributeValue(*element, "AXMain", true);
            raised = true;
        }
    }
    activateOwner(window);
    return raised;
}

void WindowPreviewActions::focusTab(const SystemWindow& window, std::int64_t index) {
    const auto tab = BrowserTabEnumerator::axTabElement(window, index);
    if (!tab) {
        focusWindow(window);
        return;
    }
    if (!isTrusted("focus tab")) {
        return;
    }
    accessibility().performAction(*tab, "AXPress");
    activateOwner(window);
}

void WindowPreviewActions::focus(const PreviewItem& item) {
    if (item.tabIndex) {
        focusTab(item.window, *item.tabIndex);
    } else {
        focusWindow(item.window);
    }
}

void WindowPreviewActions::close(const PreviewItem& item) {
    if (!item.tabIndex) {
        closeWindow(item.window);
        return;
    }
    const auto tab = BrowserTabEnumerator::axTabElement(item.window, *item.tabIndex);
    if (!tab) {
        Logger::preview().notice("Cannot close tab %ld of window %u: the tab is no longer listed.",
                                 static_cast<long>(*item.tabIndex), item.window.windowID);
        return;
    }
    if (isTrusted("close tab")) {
        accessibility().performAction(*tab, "AXClose");
    }
}

bool WindowPreviewActions::performOnWindow(const SystemWindow& window, const char* actionText,
                                           const char* action) {
    if (!isTrusted(actionText)) {
        return false;
    }
    const auto element = axWindow(window);
    return element && accessibility().performAction(*element, action) == AXErrorCode::success;
}

bool WindowPreviewActions::closeWindow(const SystemWindow& window) {
    return performOnWindow(window, "close window", "AXClose");
}

bool WindowPreviewActions::minimizeWindow(const SystemWindow& window) {
    return performOnWindow(window, "minimize window", "AXMinimize");
}

} // namespace korvane
