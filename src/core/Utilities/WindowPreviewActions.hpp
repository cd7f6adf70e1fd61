#pragma once

#include "Models/PreviewItem.hpp"
#include "Platform/Accessibility.hpp"
#include "Services/SystemWindow.hpp"

#include <functional>
#include <optional>
#include <string>

namespace korvane {

// Acts on other applications' windows through Accessibility: brings a window or one browser tab
// to the front, closes a window or a tab, minimizes a window. It also decides which window
// element of the owning application is a listed window: the first with the same title, else the
// one whose centre lies nearest. Nothing is cached; every call asks the application anew. Every
// action needs the Accessibility permission and logs once when it is missing, except that
// focusing still activates the application.
class WindowPreviewActions {
public:
    WindowPreviewActions() = delete;

    // Raises the window and makes it main (with the permission), then activates its application.
    // True when the window was found and raised.
    static bool focusWindow(const SystemWindow& window);
    // Focuses the entry's tab, or its whole window; the whole window too when the tab is gone.
    static void focus(const PreviewItem& item);
    // Closes the entry's tab, or a whole-window entry's window. A tab entry never closes its
    // window: when its tab is gone or has left the window, nothing is closed (and the log says
    // so), as closing the window would close the other tabs with it.
    static void close(const PreviewItem& item);
    // True exactly when the window's close action was performed and reported success.
    static bool closeWindow(const SystemWindow& window);
    // True exactly when the window's minimize action was performed and reported success.
    static bool minimizeWindow(const SystemWindow& window);
    // The Accessibility element of the listed window; nullopt when its application lists none.
    static std::optional<AXUIElement> axWindow(const SystemWindow& window);

private:
    static bool isTrusted(const char* actionText);
    static std::optional<AXUIElement> axElement(const SystemWindow& window);
    static std::string axTitle(AXUIElement element);
    static Rect axBounds(AXUIElement element);
    static double boundsDistance(const Rect& a, const Rect& b);
    // An action on a tab as the log names it: "close" and "closed".
    struct TabAction {
        const char* noun;
        const char* done;
    };
    // Runs `act` with the entry's tab element: its own, which the card was made from, else (an
    // entry made without one) the element at its index now.
    static void withTabElement(const PreviewItem& item, std::function<void(std::optional<AXUIElement>)> act);
    // Presses the tab (it was at `index` when listed), then brings its window forward as
    // focusWindow() does, whatever the press answered (also when the tab is gone or has left the
    // window).
    static void focusTab(const SystemWindow& window, std::int64_t index, AXUIElement tab);
    // Logs why the action on tab `index` of `window` was not carried out, or not confirmed.
    static void reportTabFailure(const SystemWindow& window, std::int64_t index, const TabAction& action,
                                 AXError error);
    static bool performOnWindow(const SystemWindow& window, const char* actionText, const char* action);
    static void activateOwner(const SystemWindow& window);
};

} // namespace korvane
