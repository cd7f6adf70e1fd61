/*
 * Lists the tabs of a browser window by reading its accessibility tree with asynchronous calls.
 * Three readings are tried in turn: the window's own tab attribute, the children of its tab group,
 * and tab-like buttons anywhere near the top of the tree. A reading counts only if it finds at
 * least two usable titles; otherwise it answers nullopt and the next one starts. Each step hands
 * its result to a completion, so loops over siblings are written as recursion or as a shared
 * gathering that counts down. The later lookup of one tab repeats the same readings, so that its
 * index means the same place.
 */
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
    // Linux distributions ship Chrome's open build, Chromium, in its place: its Debian package and
    // its Flatpak follow the Chrome ids.
    static const std::vector<std::string> ids{"com.apple.Safari",
                                              "com.google.Chrome",
                                              "com.brave.Browser",
                                              "com.microsoft.edgemac",
                                              "company.thebrowser.Browser",
                                              "org.mozilla.firefox",
                                              "com.vivaldi.Vivaldi",
                                              "com.operasoftware.Opera",
                                              "google-chrome",
                                              "chromium",
                                              "org.chromium.Chromium",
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

void BrowserTabEnumerator::copyAttribute(const std::string& attribute, AXUIElement element,
                                         Completion<std::optional<AXValue>> completion,
                                         const AXReadInterest& interest) {
    accessibility().copyAttributeValueAsync(
        element, attribute,
        [completion = std::move(completion)](AXError error, AXValue value) {
            // Every error becomes nullopt, so the callers above see one kind of failure whatever
            // the cause was.
            completion(error == AXErrorCode::success ? std::optional(std::move(value)) : std::nullopt);
        },
        interest);
}

void BrowserTabEnumerator::elements(const std::string& attribute, AXUIElement element,
                                    Completion<std::optional<Elements>> completion,
                                    const AXReadInterest& interest) {
    copyAttribute(
        attribute, element,
        [completion = std::move(completion)](std::optional<AXValue> value) {
            const auto* list = value ? value->get<AXValueArray>() : nullptr;
            // A failed read and a value that is not a list end the same way. A list with nothing
            // in it is no failure: it gives an empty list further down.
            if (list == nullptr) {
                completion(std::nullopt);
                return;
            }
            Elements found;
            for (const AXValue& item : *list) {
                const auto* child = item.get<AXUIElement>();
                // One entry that is not an element fails the whole list. Skipping it instead would
                // shift the places of those after it, and tab indexes are places in such lists.
                if (child == nullptr) {
                    completion(std::nullopt);
                    return;
                }
                found.push_back(*child);
            }
            completion(std::move(found));
        },
        interest);
}

void BrowserTabEnumerator::text(const std::string& attribute, AXUIElement element,
                                Completion<std::string> completion, const AXReadInterest& interest) {
    copyAttribute(
        attribute, element,
        [completion = std::move(completion)](std::optional<AXValue> value) {
            const auto* string = value ? value->get<std::string>() : nullptr;
            // A failed read, a value that is not text and an empty text all arrive as the empty
            // string, so completions of text() have no error case to handle.
            completion(string != nullptr ? *string : std::string());
        },
        interest);
}

void BrowserTabEnumerator::texts(const std::string& attribute, const Elements& elements,
                                 Completion<std::vector<std::string>> completion,
                                 const AXReadInterest& interest) {
    // With nothing to ask for, no answer would ever come in to finish the gathering, so the
    // completion has to be called here.
    if (elements.empty()) {
        completion({});
        return;
    }
    struct Gathering {
        std::vector<std::string> texts;
        std::size_t missing;
        Completion<std::vector<std::string>> completion;
    };
    // The gathering is shared by all the answers and lives until the last one has let go of it.
    // `missing` starts at the full count before the first read, so an answer that comes back at
    // once cannot finish the gathering early.
    auto gathering = std::make_shared<Gathering>(
        Gathering{std::vector<std::string>(elements.size()), elements.size(), std::move(completion)});
    for (std::size_t i = 0; i < elements.size(); ++i) {
        text(
            attribute, elements[i],
            [gathering, i](std::string value) {
                // Each answer goes to the place of its element, so the result matches the order of
                // `elements` even if the answers arrive in another.
                gathering->texts[i] = std::move(value);
                if (--gathering->missing == 0) {
                    gathering->completion(std::move(gathering->texts));
                }
            },
            interest);
    }
}

void BrowserTabEnumerator::axRole(AXUIElement element, Completion<std::string> completion,
                                  const AXReadInterest& interest) {
    text("AXRole", element, std::move(completion), interest);
}

void BrowserTabEnumerator::axChildren(AXUIElement element, Completion<Elements> completion,
                                      const AXReadInterest& interest) {
    elements(
        "AXChildren", element,
        [completion = std::move(completion)](std::optional<Elements> children) {
            // An element whose children cannot be read is treated as having none, so a tree walk
            // goes on past it.
            completion(children.value_or(Elements{}));
        },
        interest);
}

bool BrowserTabEnumerator::isUsableTabTitle(const std::string& title, const std::string& ownerName) {
    const std::string trimmed = trimmingWhitespaceAndNewlines(title);
    // A title that only repeats the browser's name tells nothing about a page. With the owner
    // "Safari", the title " safari\n" is trimmed, found equal and rejected.
    return !trimmed.empty() && !equalsIgnoringCase(trimmed, ownerName);
}

void BrowserTabEnumerator::findDescendant(AXUIElement element, int maxDepth, Matcher matches,
                                          Completion<std::optional<AXUIElement>> completion,
                                          const AXReadInterest& interest) {
    // Depth-first search that tests the element itself before its children and stops at the first
    // match. `matches` is captured by copy because the same object is being called in this
    // statement; moving it into the callback could empty it before the call.
    matches(element,
            [element, maxDepth, matches, interest, completion = std::move(completion)](bool matched) mutable {
                if (matched) {
                    completion(element);
                    return;
                }
                // At depth 0 the element has been tested but its children are not read. With a
                // depth of 8, the window and the eight levels below it are tested.
                if (maxDepth <= 0) {
                    completion(std::nullopt);
                    return;
                }
                axChildren(
                    element,
                    [maxDepth, matches = std::move(matches), interest,
                     completion = std::move(completion)](Elements children) mutable {
                        // maxDepth is at least 1 here, so the depth passed down never falls below
                        // 0. The list is shared so that it can travel from sibling to sibling
                        // without being copied.
                        findInChildren(std::make_shared<const Elements>(std::move(children)), 0, maxDepth - 1,
                                       std::move(matches), std::move(completion), interest);
                    },
                    interest);
            });
}

void BrowserTabEnumerator::findInChildren(std::shared_ptr<const Elements> children, std::size_t next,
                                          int maxDepth, Matcher matches,
                                          Completion<std::optional<AXUIElement>> completion,
                                          const AXReadInterest& interest) {
    // Reached after the last sibling, and at once for an element without children.
    if (next == children->size()) {
        completion(std::nullopt);
        return;
    }
    // Taken out first, because `children` is moved into the callback below, possibly before the
    // other arguments are used.
    const AXUIElement child = (*children)[next];
    // The next sibling is asked only after this child's whole subtree has answered without a
    // match. This keeps the search in tree order, and nothing beyond the match is read.
    findDescendant(
        child, maxDepth, matches,
        [children = std::move(children), next, maxDepth, matches, interest,
         completion = std::move(completion)](std::optional<AXUIElement> found) mutable {
            if (found) {
                completion(found);
                return;
            }
            findInChildren(std::move(children), next + 1, maxDepth, std::move(matches), std::move(completion),
                           interest);
        },
        interest);
}

void BrowserTabEnumerator::collectDescendants(AXUIElement element, int maxDepth,
                                              Completion<Elements> completion,
                                              const AXReadInterest& interest) {
    // Answers with the element and everything below it down to maxDepth levels. Unlike
    // findDescendant(), it asks all the subtrees at the same time, since the full list is wanted
    // anyway.
    if (maxDepth < 0) {
        completion({});
        return;
    }
    // Stops before reading the children, whose own lists would come back empty at depth -1.
    if (maxDepth == 0) {
        completion({element});
        return;
    }
    // Each child's subtree is listed at once; the lists are joined in tree order.
    axChildren(
        element,
        [element, maxDepth, interest, completion = std::move(completion)](Elements children) mutable {
            // Without children no callback below would ever run, so the element is answered alone
            // here.
            if (children.empty()) {
                completion({element});
                return;
            }
            struct Gathering {
                std::vector<Elements> below;
                std::size_t missing;
                AXUIElement element;
                Completion<Elements> completion;
            };
            // Works like the gathering in texts(): one slot for each child, and a count that is
            // complete before the first subtree is asked.
            auto gathering = std::make_shared<Gathering>(Gathering{
                std::vector<Elements>(children.size()), children.size(), element, std::move(completion)});
            for (std::size_t i = 0; i < children.size(); ++i) {
                collectDescendants(
                    children[i], maxDepth - 1,
                    [gathering, i](Elements below) {
                        gathering->below[i] = std::move(below);
                        if (--gathering->missing > 0) {
                            return;
                        }
                        // The element comes first, then the subtrees by the children's order, not
                        // by arrival. For children A (with a child A1) and B the list is element,
                        // A, A1, B.
                        Elements listed{gathering->element};
                        for (const Elements& part : gathering->below) {
                            listed.insert(listed.end(), part.begin(), part.end());
                        }
                        gathering->completion(std::move(listed));
                    },
                    interest);
            }
        },
        interest);
}

// ---- the three readings ----

void BrowserTabEnumerator::usableTabs(Elements elements, const std::string& ownerName,
                                      Completion<std::optional<TabList>> completion,
                                      const AXReadInterest& interest) {
    // texts() goes on reading its list after the callback has been built, and `elements` is moved
    // into that callback. The separate copy keeps the titles asked from the full list.
    const Elements asked = elements;
    texts(
        "AXTitle", asked,
        [elements = std::move(elements), ownerName,
         completion = std::move(completion)](std::vector<std::string> titles) mutable {
            TabList list;
            for (std::size_t i = 0; i < titles.size(); ++i) {
                if (isUsableTabTitle(titles[i], ownerName)) {
                    // The index is the place in the full list, not among the usable tabs: the
                    // titles "", "Mail" and "News" give two tabs with the indexes 1 and 2.
                    // axTabElement() relies on this.
                    list.tabs.push_back({static_cast<std::int64_t>(i), std::move(titles[i]), elements[i]});
                }
            }
            // A single usable title is taken as a sign that this reading did not find the tab
            // strip, so the next reading gets its turn. A window with just one tab therefore ends
            // up with no tabs listed.
            if (list.tabs.size() < 2) {
                completion(std::nullopt);
                return;
            }
            // Moved only after the loop, which still takes elements out of it. The whole list is
            // kept, entries without a usable title included, so the indexes stay valid.
            list.listed = std::move(elements);
            completion(std::move(list));
        },
        interest);
}

void BrowserTabEnumerator::tabsFromAXTabsAttribute(AXUIElement window, const std::string& ownerName,
                                                   Completion<std::optional<TabList>> completion,
                                                   const AXReadInterest& interest) {
    elements(
        "AXTabs", window,
        [ownerName, interest, completion = std::move(completion)](std::optional<Elements> tabs) mutable {
            // Fewer than two elements cannot give two usable titles, so the title reads are saved.
            if (!tabs || tabs->size() < 2) {
                completion(std::nullopt);
                return;
            }
            usableTabs(std::move(*tabs), ownerName, std::move(completion), interest);
        },
        interest);
}

void BrowserTabEnumerator::tabGroup(AXUIElement window, Completion<std::optional<AXUIElement>> completion,
                                    const AXReadInterest& interest) {
    // The role has to be read from the platform too, so the matcher answers through a completion
    // instead of returning a value.
    const Matcher isTabGroup = [interest](AXUIElement element, Completion<bool> answer) {
        axRole(
            element, [answer = std::move(answer)](const std::string& role) { answer(role == "AXTabGroup"); },
            interest);
    };
    // Gives the first tab group in tree order; groups further on are not considered, even if this
    // one turns out to hold no usable tabs.
    findDescendant(window, tabGroupSearchDepth, isTabGroup, std::move(completion), interest);
}

void BrowserTabEnumerator::tabsFromTabGroup(AXUIElement window, const std::string& ownerName,
                                            Completion<std::optional<TabList>> completion,
                                            const AXReadInterest& interest) {
    tabGroup(
        window,
        [ownerName, interest, completion = std::move(completion)](std::optional<AXUIElement> group) mutable {
            if (!group) {
                completion(std::nullopt);
                return;
            }
            // The children are not checked for a role; their titles alone decide. A group whose
            // children cannot be read gives an empty list, which usableTabs() turns into nullopt.
            axChildren(
                *group,
                [ownerName, interest, completion = std::move(completion)](Elements children) mutable {
                    usableTabs(std::move(children), ownerName, std::move(completion), interest);
                },
                interest);
        },
        interest);
}

void BrowserTabEnumerator::tabButtons(AXUIElement window, const std::string& ownerName,
                                      Completion<Elements> completion, const AXReadInterest& interest) {
    // Lists the upper part of the tree once, then reads roles, subroles and titles in three passes
    // one after another. Each pass keeps the order of the list, so index i means the same element
    // in all of them.
    collectDescendants(
        window, tabButtonSearchDepth,
        [ownerName, interest, completion = std::move(completion)](Elements listed) mutable {
            // Shared, because all three passes and the final loop need the list, and each callback
            // must keep it alive until its own answers are in.
            auto shared = std::make_shared<const Elements>(std::move(listed));
            texts(
                "AXRole", *shared,
                [shared, ownerName, interest,
                 completion = std::move(completion)](std::vector<std::string> roles) mutable {
                    texts(
                        "AXSubrole", *shared,
                        [shared, roles = std::move(roles), ownerName, interest,
                         completion = std::move(completion)](std::vector<std::string> subroles) mutable {
                            texts(
                                "AXTitle", *shared,
                                [shared, roles = std::move(roles), subroles = std::move(subroles), ownerName,
                                 completion = std::move(completion)](std::vector<std::string> titles) {
                                    Elements buttons;
                                    for (std::size_t i = 0; i < shared->size(); ++i) {
                                        // Either mark is enough, the role or the subrole, so an
                                        // element that carries only one of them still counts as a
                                        // tab button.
                                        const bool isTabButton =
                                            roles[i] == "AXRadioButton" || subroles[i] == "AXTabButton";
                                        // Buttons without a usable title are dropped here, so
                                        // places in the resulting list count the remaining buttons
                                        // and not every radio button in the window.
                                        if (isTabButton && isUsableTabTitle(titles[i], ownerName)) {
                                            buttons.push_back((*shared)[i]);
                                        }
                                    }
                                    completion(std::move(buttons));
                                },
                                interest);
                        },
                        interest);
                },
                interest);
        },
        interest);
}

void BrowserTabEnumerator::tabsFromChromiumTabStrip(AXUIElement window, const std::string& ownerName,
                                                    Completion<std::optional<TabList>> completion,
                                                    const AXReadInterest& interest) {
    tabButtons(
        window, ownerName,
        [ownerName, interest, completion = std::move(completion)](Elements buttons) mutable {
            // Same minimum as in usableTabs(), tested early to save a second round of title reads.
            if (buttons.size() < 2) {
                completion(std::nullopt);
                return;
            }
            // The titles are read again, as the tabs may have changed meanwhile.
            usableTabs(std::move(buttons), ownerName, std::move(completion), interest);
        },
        interest);
}

void BrowserTabEnumerator::firstReading(AXUIElement window, const std::string& ownerName,
                                        Completion<std::optional<TabList>> completion,
                                        const AXReadInterest& interest) {
    // The order goes from the cheapest reading to the dearest: one attribute, then a search that
    // stops at the first tab group, then a listing of the tree's upper levels. Each starts only
    // when the one before has answered nullopt, and the answer of the last is passed on as it is.
    tabsFromAXTabsAttribute(
        window, ownerName,
        [window, ownerName, interest,
         completion = std::move(completion)](std::optional<TabList> list) mutable {
            if (list) {
                completion(std::move(list));
                return;
            }
            tabsFromTabGroup(
                window, ownerName,
                [window, ownerName, interest,
                 completion = std::move(completion)](std::optional<TabList> list) mutable {
                    if (list) {
                        completion(std::move(list));
                        return;
                    }
                    tabsFromChromiumTabStrip(window, ownerName, std::move(completion), interest);
                },
                interest);
        },
        interest);
}

// ---- interface ----

void BrowserTabEnumerator::tabs(const SystemWindow& window, Completion<std::vector<BrowserTab>> completion,
                                const AXReadInterest& interest) {
    // This and the two checks below finish at once with an empty list, before any attribute is
    // read. Callers cannot tell these cases from a browser window in which no tabs were found.
    if (!accessibility().isProcessTrusted()) {
        completion({});
        return;
    }
    const auto& browsers = tabbedBrowserBundleIDs();
    // A window whose owner has no bundle identifier is treated like one of an application that is
    // not a known browser.
    if (!window.ownerBundleID ||
        std::find(browsers.begin(), browsers.end(), *window.ownerBundleID) == browsers.end()) {
        completion({});
        return;
    }
    const auto element = WindowPreviewActions::axWindow(window);
    if (!element) {
        completion({});
        return;
    }
    firstReading(
        *element, window.ownerName,
        [completion = std::move(completion)](std::optional<TabList> list) {
            // Only the usable tabs are handed out. The full list they were taken from is dropped;
            // axTabElement() reads it anew when it needs it.
            completion(list ? std::move(list->tabs) : std::vector<BrowserTab>{});
        },
        interest);
}

void BrowserTabEnumerator::axTabElement(const SystemWindow& window, std::int64_t index,
                                        Completion<std::optional<AXUIElement>> completion) {
    const auto element = WindowPreviewActions::axWindow(window);
    // A negative index is refused here because the cast to std::size_t below would turn it into a
    // huge number.
    if (!element || index < 0) {
        completion(std::nullopt);
        return;
    }
    // The window is read as tabs() reads it, so the index counts places in the list that tabs()
    // took its tabs from, and never in a list that tabs() passed over.
    const AXReadInterest interest; // asked for an action the user took: never withdrawn
    firstReading(
        *element, window.ownerName,
        [index, completion = std::move(completion)](std::optional<TabList> list) {
            const auto place = static_cast<std::size_t>(index);
            // Looks in the full list and not among the usable tabs, since that is what the index
            // counts. With the titles "", "Mail" and "News", index 2 gives the element of "News",
            // though it is only the second usable tab. An index past the end, as when tabs have
            // been closed since, gives nullopt.
            completion(list && place < list->listed.size() ? std::optional(list->listed[place])
                                                           : std::nullopt);
        },
        interest);
}

} // namespace korvane
