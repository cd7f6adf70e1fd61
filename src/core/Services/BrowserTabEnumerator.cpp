#include "Services/BrowserTabEnumerator.hpp"

#include "Foundation/Text.hpp"
#include "Platform/Platform.hpp"
#include "Utilities/WindowPreviewActions.hpp"

#include <algorithm>

namespace korvane {
namespace {

// How deep below the window a tab group is looked for, and how deep tab buttons are listed:
// deep enough for every browser's toolbar nesting, shallow enough to skip the page content.
constexpr int tabGroupSearchDepth = 8;
constexpr int tabButtonSearchDepth = 10;

Accessibility& accessibility() {
    return Platform::current().accessibility();
}

} // namespace

const std::vector<std::string>& BrowserTabEnumerator::tabbedBrowserBundleIDs() {
    // The same eight browsers under both platforms' identifiers: bundle identifiers, then the
    // desktop-entry ids their Linux packages install (several Flatpak ids equal the bundle ones).
    static const std::vector<std::string> ids{"com.apple.Safari",
                                              "com.google.Chrome",
                                              "com.brave.Browser",
                                              "com.microsoft.edgemac",
                                              "company.thebrowser.Browser",
                                              "org.mozilla.firefox",
                                              "com.vivaldi.Vivaldi",
                                              "com.operasoftware.Opera",
                                              "google-chrome",
                                              "brave-browser",
                                              "microsoft-edge",
                                              "com.microsoft.Edge",
                                              "firefox",
                                              "firefox-esr",
                                              "vivaldi-stable",
                                              "opera",
                                              "com.opera.Opera"};
    return ids;
}

// ---- attribute helpers ----

std::optional<AXValue> BrowserTabEnumerator::copyAttribute(const std::string& attribute,
                                                           AXUIElement element) {
    AXValue value;
    if (accessibility().copyAttributeValue(element, attribute, value) != AXErrorCode::success) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::vector<AXUIElement>> BrowserTabEnumerator::elements(const std::string& attribute,
                                                                       AXUIElement element) {
    const auto value = copyAttribute(attribute, element);
    const auto* list = value ? value->get<AXValueArray>() : nullptr;
    if (list == nullptr) {
        return std::nullopt;
    }
    std::vector<AXUIElement> found;
    for (const AXValue& item : *list) {
        const auto* child = item.get<AXUIElement>();
        if (child == nullptr) {
            return std::nullopt;
        }
        found.push_back(*child);
    }
    return found;
}

std::string BrowserTabEnumerator::text(const std::string& attribute, AXUIElement element) {
    const auto value = copyAttribute(attribute, element);
    const auto* string = value ? value->get<std::string>() : nullptr;
    return string != nullptr ? *string : std::string();
}

std::vector<AXUIElement> BrowserTabEnumerator::axChildren(AXUIElement element) {
    return elements("AXChildren", element).value_or(std::vector<AXUIElement>{});
}

bool BrowserTabEnumerator::isUsableTabTitle(const std::string& title, const std::string& ownerName) {
    const std::string trimmed = trimmingWhitespaceAndNewlines(title);
    return !trimmed.empty() && !equalsIgnoringCase(trimmed, ownerName);
}

std::optional<AXUIElement>
BrowserTabEnumerator::findDescendant(AXUIElement element, int maxDepth,
                                     const std::function<bool(AXUIElement)>& matches) {
    if (matches(element)) {
        return element;
    }
    if (maxDepth <= 0) {
        return std::nullopt;
    }
    for (const AXUIElement child : axChildren(element)) {
        if (auto found = findDescendant(child, maxDepth - 1, matches)) {
            return found;
        }
    }
    return std::nullopt;
}

std::vector<AXUIElement> BrowserTabEnumerator::collectDescendants(AXUIElement element, int maxDepth) {
    if (maxDepth < 0) {
        return {};
    }
    std::vector<AXUIElement> listed{element};
    if (maxDepth > 0) {
        for (const AXUIElement child : axChildren(element)) {
            auto below = collectDescendants(child, maxDepth - 1);
            listed.insert(listed.end(), below.begin(), below.end());
        }
    }
    return listed;
}

// ---- the three readings ----

std::optional<BrowserTabEnumerator::TabList>
BrowserTabEnumerator::usableTabs(std::vector<AXUIElement> elements, const std::string& ownerName) {
    TabList list{std::move(elements), {}};
    for (std::size_t i = 0; i < list.elements.size(); ++i) {
        std::string title = axTitle(list.elements[i]);
        if (isUsableTabTitle(title, ownerName)) {
            list.tabs.push_back({static_cast<std::int64_t>(i), std::move(title)});
        }
    }
    if (list.tabs.size() < 2) {
        return std::nullopt;
    }
    return list;
}

std::optional<BrowserTabEnumerator::TabList>
BrowserTabEnumerator::tabsFromAXTabsAttribute(AXUIElement window, const std::string& ownerName) {
    auto tabs = elements("AXTabs", window);
    if (!tabs || tabs->size() < 2) {
        return std::nullopt;
    }
    return usableTabs(std::move(*tabs), ownerName);
}

std::optional<BrowserTabEnumerator::TabList>
BrowserTabEnumerator::tabsFromTabGroup(AXUIElement window, const std::string& ownerName) {
    const auto group =
        findDescendant(window, tabGroupSearchDepth, [](AXUIElement e) { return axRole(e) == "AXTabGroup"; });
    if (!group) {
        return std::nullopt;
    }
    return usableTabs(axChildren(*group), ownerName);
}

std::optional<BrowserTabEnumerator::TabList>
BrowserTabEnumerator::tabsFromChromiumTabStrip(AXUIElement window, const std::string& ownerName) {
    std::vector<AXUIElement> buttons;
    for (const AXUIElement element : collectDescendants(window, tabButtonSearchDepth)) {
        const bool isTabButton = axRole(element) == "AXRadioButton" || axSubrole(element) == "AXTabButton";
        if (isTabButton && isUsableTabTitle(axTitle(element), ownerName)) {
            buttons.push_back(element);
        }
    }
    if (buttons.size() < 2) {
        return std::nullopt;
    }
    return usableTabs(std::move(buttons), ownerName);
}

std::optional<BrowserTabEnumerator::TabList>
BrowserTabEnumerator::firstReading(AXUIElement window, const std::string& ownerName) {
    if (auto list = tabsFromAXTabsAttribute(window, ownerName)) {
        return list;
    }
    if (auto list = tabsFromTabGroup(window, ownerName)) {
        return list;
    }
    return tabsFromChromiumTabStrip(window, ownerName);
}

// ---- interface ----

std::vector<BrowserTab> BrowserTabEnumerator::tabs(const SystemWindow& window) {
    if (!accessibility().isProcessTrusted()) {
        return {};
    }
    const auto& browsers = tabbedBrowserBundleIDs();
    if (!window.ownerBundleID ||
        std::find(browsers.begin(), browsers.end(), *window.ownerBundleID) == browsers.end()) {
        return {};
    }
    const auto element = WindowPreviewActions::axWindow(window);
    if (!element) {
        return {};
    }
    auto list = firstReading(*element, window.ownerName);
    return list ? std::move(list->tabs) : std::vector<BrowserTab>{};
}

std::optional<AXUIElement> BrowserTabEnumerator::axTabElement(const SystemWindow& window,
                                                              std::int64_t index) {
    const auto element = WindowPreviewActions::axWindow(window);
    if (!element || index < 0) {
        return std::nullopt;
    }
    const auto list = firstReading(*element, window.ownerName);
    if (!list || static_cast<std::size_t>(index) >= list->elements.size()) {
        return std::nullopt;
    }
    return list->elements[static_cast<std::size_t>(index)];
}

} // namespace korvane
