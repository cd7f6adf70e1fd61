#pragma once

#include "Platform/Accessibility.hpp"
#include "Services/SystemWindow.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

// One tab of a browser window: its position in the list the tabs were read from, and its title
// as the browser reports it (untrimmed).
struct BrowserTab {
    std::int64_t index = 0;
    std::string title;
    bool operator==(const BrowserTab&) const = default;
};

// Reads the tabs of a web browser's window through Accessibility, so that a preview can show a
// card per tab and a card can select or close its tab. Browsers expose tabs in different ways:
// a tab list on the window, a tab group below it, or a strip of tab buttons. The three readings
// are tried in that order, and a window counts as tabbed only when one finds at least two tabs
// with a usable title. Nothing is cached: every call reads the tree afresh.
class BrowserTabEnumerator {
public:
    BrowserTabEnumerator() = delete;

    // The window's tabs, in tab order; empty unless Accessibility is trusted, the window belongs
    // to one of the known tabbed browsers and one reading finds two or more usable tabs.
    static std::vector<BrowserTab> tabs(const SystemWindow& window);
    // The element of the tab at `index` as tabs(in:) reported it: read with the same reading that
    // listed the tabs, so a card never presses or closes another tab; nullopt when it is gone.
    static std::optional<AXUIElement> axTabElement(const SystemWindow& window, std::int64_t index);

    // The bundle identifiers of the browsers whose tabs are read.
    static const std::vector<std::string>& tabbedBrowserBundleIDs();

private:
    // What one reading found: the list its indices address, and the usable tabs in it.
    struct TabList {
        std::vector<AXUIElement> elements;
        std::vector<BrowserTab> tabs;
    };
    static std::optional<TabList> firstReading(AXUIElement window, const std::string& ownerName);
    static std::optional<TabList> tabsFromAXTabsAttribute(AXUIElement window, const std::string& ownerName);
    static std::optional<TabList> tabsFromTabGroup(AXUIElement window, const std::string& ownerName);
    static std::optional<TabList> tabsFromChromiumTabStrip(AXUIElement window, const std::string& ownerName);
    static std::optional<TabList> usableTabs(std::vector<AXUIElement> elements, const std::string& ownerName);
    static bool isUsableTabTitle(const std::string& title, const std::string& ownerName);
    static std::optional<AXUIElement> findDescendant(AXUIElement element, int maxDepth,
                                                     const std::function<bool(AXUIElement)>& matches);
    static std::vector<AXUIElement> collectDescendants(AXUIElement element, int maxDepth);
    static std::optional<AXValue> copyAttribute(const std::string& attribute, AXUIElement element);
    static std::optional<std::vector<AXUIElement>> elements(const std::string& attribute,
                                                            AXUIElement element);
    static std::string text(const std::string& attribute, AXUIElement element);
    static std::string axTitle(AXUIElement element) { return text("AXTitle", element); }
    static std::string axRole(AXUIElement element) { return text("AXRole", element); }
    static std::string axSubrole(AXUIElement element) { return text("AXSubrole", element); }
    static std::vector<AXUIElement> axChildren(AXUIElement element);
};

} // namespace korvane
