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

void WindowPreviewActions::withShownTab(const PreviewItem& item, std::function<void(AXUIElement)> act,
                                        std::function<void()> gone) {
    const std::int64_t index = *item.tabIndex;
    const auto notShown = [item, index, gone = std::move(gone)] {
        Logger::preview().notice("Tab %ld of window %u is no longer the one its card shows: left alone.",
                                 static_cast<long>(index), item.window.windowID);
        gone();
    };
    BrowserTabEnumerator::axTabElement(
        item.window, index,
        [title = item.tabTitle, act = std::move(act), notShown](std::optional<AXUIElement> tab) mutable {
            if (!tab) {
                notShown();
                return;
            }
            // Tabs opened or closed since the card was made move the others along: only the same
            // title at that index is still the card's tab.
            accessibility().copyAttributeValueAsync(
                *tab, "AXTitle",
                [tab = *tab, title = std::move(title), act = std::move(act), notShown](AXError error,
                                                                                       const AXValue& value) {
                    const auto* now = value.get<std::string>();
                    if (error != AXErrorCode::success || now == nullptr || *now != title) {
                        notShown();
                        return;
                    }
                    act(tab);
                },
                AXReadInterest());
        });
}

void WindowPreviewActions::focus(const PreviewItem& item) {
    if (!item.tabIndex) {
        focusWindow(item.window);
        return;
    }
    const SystemWindow window = item.window;
    withShownTab(
        item,
        [window](AXUIElement tab) {
            if (!isTrusted("focus tab")) {
                return;
            }
            accessibility().performActionAsync(tab, "AXPress", [](AXError) {});
            activateOwner(window);
        },
        [window] { focusWindow(window); });
}

void WindowPreviewActions::close(const PreviewItem& item) {
    if (!item.tabIndex) {
        closeWindow(item.window);
        return;
    }
    withShownTab(
        item,
        [index = *item.tabIndex, windowID = item.window.windowID](AXUIElement tab) {
            if (isTrusted("close tab")) {
                accessibility().performActionAsync(tab, "AXClose", [index, windowID](AXError error) {
                    if (error != AXErrorCode::success) {
                        Logger::preview().notice("Tab %ld of window %u was not closed: the browser did not "
                                                 "close it through its close button.",
                                                 static_cast<long>(index), windowID);
                    }
                });
            }
        },
        [] {});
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
