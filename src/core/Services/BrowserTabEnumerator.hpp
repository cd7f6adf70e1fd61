#pragma once

#include "Platform/Accessibility.hpp"
#include "Services/SystemWindow.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

// One tab of a browser window: its position in the list the tabs were read from, its title as the
// browser reports it (untrimmed), and its own element, which the tab's card acts on.
struct BrowserTab {
    std::int64_t index = 0;
    std::string title;
    AXUIElement element;
    bool operator==(const BrowserTab&) const = default;
};

// Reads the tabs of a web browser's window through Accessibility, so that a preview can show a
// card per tab and a card can select or close its tab. Browsers expose tabs in different ways:
// a tab list on the window, a tab group below it, or a strip of tab buttons. The three readings
// are tried in that order, and a window counts as tabbed only when one finds at least two tabs
// with a usable title. Nothing is cached: every call reads the tree afresh. Each tab carries its
// own element, so a card selects or closes the very tab it was made from.
//
// A browser is another process that may be slow or hung, so its tree is read only through the
// platform's asynchronous calls: every answer comes through a completion on the main loop, and
// the loop goes on meanwhile. Independent reads (the titles of all tabs) are asked at once.
class BrowserTabEnumerator {
public:
    template <class T> using Completion = std::function<void(T)>;

    BrowserTabEnumerator() = delete;

    // The window's tabs, in tab order; empty unless Accessibility is trusted, the window belongs
    // to one of the known tabbed browsers and one reading finds two or more usable tabs. Reads
    // still waiting when `interest` is withdrawn are not made, and the answer is then empty.
    static void tabs(const SystemWindow& window, Completion<std::vector<BrowserTab>> completion,
                     const AXReadInterest& interest);
    // The element of the tab at `index` as tabs() reports it, for an entry that holds no element
    // of its own: the window is read as tabs() reads it, and the element at that place of the list
    // the tabs were taken from is taken, usable or not; nullopt when the window is not found, no
    // reading gives tabs or that list is too short. Makes no trust or browser test of its own.
    static void axTabElement(const SystemWindow& window, std::int64_t index,
                             Completion<std::optional<AXUIElement>> completion);

    // The bundle identifiers of the browsers whose tabs are read.
    static const std::vector<std::string>& tabbedBrowserBundleIDs();

private:
    using Matcher = std::function<void(AXUIElement, Completion<bool>)>;
    using Elements = std::vector<AXUIElement>;
    // What one reading found: every element of the list it read, and the usable tabs among them,
    // each with its place in that list.
    struct TabList {
        Elements listed;
        std::vector<BrowserTab> tabs;
    };

    static void firstReading(AXUIElement window, const std::string& ownerName,
                             Completion<std::optional<TabList>> completion, const AXReadInterest& interest);
    static void tabsFromAXTabsAttribute(AXUIElement window, const std::string& ownerName,
                                        Completion<std::optional<TabList>> completion,
                                        const AXReadInterest& interest);
    static void tabsFromTabGroup(AXUIElement window, const std::string& ownerName,
                                 Completion<std::optional<TabList>> completion,
                                 const AXReadInterest& interest);
    static void tabsFromChromiumTabStrip(AXUIElement window, const std::string& ownerName,
                                         Completion<std::optional<TabList>> completion,
                                         const AXReadInterest& interest);
    // The first tab group at most tabGroupSearchDepth levels below the window.
    static void tabGroup(AXUIElement window, Completion<std::optional<AXUIElement>> completion,
                         const AXReadInterest& interest);
    // The tab buttons below the window, in tree order: the radio buttons and tab buttons with a
    // usable title.
    static void tabButtons(AXUIElement window, const std::string& ownerName, Completion<Elements> completion,
                           const AXReadInterest& interest);
    static void usableTabs(Elements elements, const std::string& ownerName,
                           Completion<std::optional<TabList>> completion, const AXReadInterest& interest);
    static bool isUsableTabTitle(const std::string& title, const std::string& ownerName);
    static void findDescendant(AXUIElement element, int maxDepth, Matcher matches,
                               Completion<std::optional<AXUIElement>> completion,
                               const AXReadInterest& interest);
    static void findInChildren(std::shared_ptr<const Elements> children, std::size_t next, int maxDepth,
                               Matcher matches, Completion<std::optional<AXUIElement>> completion,
                               const AXReadInterest& interest);
    static void collectDescendants(AXUIElement element, int maxDepth, Completion<Elements> completion,
                                   const AXReadInterest& interest);
    static void copyAttribute(const std::string& attribute, AXUIElement element,
                              Completion<std::optional<AXValue>> completion, const AXReadInterest& interest);
    static void elements(const std::string& attribute, AXUIElement element,
                         Completion<std::optional<Elements>> completion, const AXReadInterest& interest);
    static void text(const std::string& attribute, AXUIElement element, Completion<std::string> completion,
                     const AXReadInterest& interest);
    // One attribute's text of every element, asked at once, in the elements' order.
    static void texts(const std::string& attribute, const Elements& elements,
                      Completion<std::vector<std::string>> completion, const AXReadInterest& interest);
    static void axChildren(AXUIElement element, Completion<Elements> completion,
                           const AXReadInterest& interest);
    // The element's "AXRole" as text; empty when it has none.
    static void axRole(AXUIElement element, Completion<std::string> completion,
                       const AXReadInterest& interest);
};

} // namespace korvane
