/*
 * Fixes how dock behaviour records are read from and written to JSON, and what the collapse
 * setting means. Reading fills absent or null keys from the defaults and ignores unknown ones, but
 * a wrong type or an unknown raw value throws DecodingError, except in collapseMode, which falls
 * back to off. Writing gives all seven keys, so a record read from a sparse object comes out
 * complete. The expected records are built from defaultBehavior(), so a changed default shows up
 * in several tests at once.
 */
#include "Foundation/JsonWriter.hpp"
#include "Models/DockBehavior.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

// Starts from the defaults so that a case states only what differs. The parameter is a plain
// function pointer, so the lambdas passed in cannot capture anything.
DockBehavior behaviorWith(void (*change)(DockBehavior&)) {
    DockBehavior behavior = DockBehavior::defaultBehavior();
    change(behavior);
    return behavior;
}

} // namespace

TEST(DockBehavior, TolerantReaderFillsDefaultsAndIgnoresUnknownKeys) {
    struct Case {
        const char* json;
        DockBehavior expected;
    };
    // Null counts as absent for its own key only: in the third row autoHide is still taken while
    // the delay falls back. In the fourth row the integer 1 is accepted for the delay. The braced
    // records are positional, so reordering the fields of DockBehavior would change what these
    // rows mean.
    const std::vector<Case> cases = {
        {"{}", DockBehavior::defaultBehavior()},
        {R"({"autoHide": null, "autoHideDelay": null, "revealZoneDepth": null, "stayVisibleOnDesktop": null,
             "collapseMode": null, "expandTrigger": null, "fullScreenVisibility": null})",
         DockBehavior::defaultBehavior()},
        {R"({"autoHide": true, "autoHideDelay": null})",
         behaviorWith([](DockBehavior& b) { b.autoHide = true; })},
        {R"({"autoHide": true, "autoHideDelay": 1, "revealZoneDepth": 4.5, "stayVisibleOnDesktop": false,
             "collapseMode": "collapsed", "expandTrigger": "click", "fullScreenVisibility": "alwaysVisible",
             "futureKey": [1, 2]})",
         DockBehavior{true, 1.0, 4.5, false, DockBehavior::CollapseMode::collapsed,
                      DockBehavior::ExpandTrigger::click, DockBehavior::FullScreenVisibility::alwaysVisible}},
        // A collapse mode that is not a valid raw value reads as off instead of failing the record.
        {R"({"collapseMode": "Collapsed", "autoHide": true})",
         behaviorWith([](DockBehavior& b) { b.autoHide = true; })},
        {R"({"collapseMode": 1})", DockBehavior::defaultBehavior()},
        {R"({"collapseMode": {"collapsed": {}}})", DockBehavior::defaultBehavior()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeJson<DockBehavior>(parseJson(c.json)), c.expected) << c.json;
    }
}

TEST(DockBehavior, WrongTypesAndUnknownRawValuesFailTheRecord) {
    // No value is converted between types: "0.4" is not a number, 1 is not a boolean and false is
    // not a number. The first three rows show that the other two enumerations do not share the
    // leniency of collapseMode, and the last that the record must be an object.
    for (const char* json : {
             R"({"fullScreenVisibility": "never"})",
             R"({"fullScreenVisibility": "Hide"})",
             R"({"expandTrigger": "doubleClick"})",
             R"({"autoHideDelay": "0.4"})",
             R"({"autoHide": 1})",
             R"({"stayVisibleOnDesktop": "true"})",
             R"({"revealZoneDepth": false})",
             R"(["autoHide"])",
         }) {
        EXPECT_THROW(decodeJson<DockBehavior>(parseJson(json)), DecodingError) << json;
    }
}

TEST(DockBehavior, WritesAllSevenKeysAndReadsBackWhatItWrote) {
    // The whole text is compared, so key order (alphabetical), the two-space indent, the space
    // before each colon and 20 without a decimal point are all part of the expected form.
    EXPECT_EQ(writeJsonPretty(encodeJson(DockBehavior::defaultBehavior())), R"({
  "autoHide" : false,
  "autoHideDelay" : 0.4,
  "collapseMode" : "off",
  "expandTrigger" : "hover",
  "fullScreenVisibility" : "hide",
  "revealZoneDepth" : 20,
  "stayVisibleOnDesktop" : true
})");

    // Each field differs from its default, so one forgotten by the writer or the reader would come
    // back as the default and fail the comparison. The depth of 0 also shows that zero is not
    // mistaken for an absent value.
    const DockBehavior changed{true,
                               2.25,
                               0,
                               false,
                               DockBehavior::CollapseMode::collapsed,
                               DockBehavior::ExpandTrigger::click,
                               DockBehavior::FullScreenVisibility::alwaysVisible};
    EXPECT_EQ(decodeJson<DockBehavior>(parseJson(writeJsonPretty(encodeJson(changed)))), changed);

    // Keys the record does not define are not written back.
    const auto reread = encodeJson(decodeJson<DockBehavior>(parseJson(R"({"legacy": 1})")));
    EXPECT_FALSE(reread.contains("legacy"));
    EXPECT_EQ(reread.size(), 7u);
}

TEST(DockBehavior, LegacyAutoHideAndCollapsedState) {
    // The old flag sets autoHide and nothing else; the remaining fields take their defaults.
    const DockBehavior legacy = DockBehavior::fromLegacyAutoHide(true);
    EXPECT_EQ(legacy, behaviorWith([](DockBehavior& b) { b.autoHide = true; }));
    EXPECT_EQ(DockBehavior::fromLegacyAutoHide(false), DockBehavior::defaultBehavior());

    DockBehavior behavior;
    EXPECT_FALSE(behavior.collapsesToButton());
    EXPECT_FALSE(behavior.isCollapsed(false));
    EXPECT_FALSE(behavior.isCollapsed(true));
    behavior.collapseMode = DockBehavior::CollapseMode::collapsed;
    EXPECT_TRUE(behavior.collapsesToButton());
    EXPECT_TRUE(behavior.isCollapsed(false));
    // Passing true gives false even in collapsed mode, whereas collapsesToButton depends on the
    // mode alone. With the mode off, the argument makes no difference.
    EXPECT_FALSE(behavior.isCollapsed(true));
}

TEST(DockBehavior, EnumerationsListTheirCasesRawValuesAndDisplayNames) {
    using CollapseMode = DockBehavior::CollapseMode;
    using ExpandTrigger = DockBehavior::ExpandTrigger;
    using FullScreenVisibility = DockBehavior::FullScreenVisibility;

    // The pairs hold string views, so rawValue and displayName must return text that outlives the
    // loop variable. The comparison also fixes the order of allCases. Raw values are the words
    // stored in JSON, so changing one breaks saved records, while a display name appears in no
    // record.
    std::vector<std::pair<std::string_view, std::string_view>> collapse;
    for (const auto mode : CollapseMode::allCases()) {
        collapse.emplace_back(mode.rawValue(), mode.displayName());
    }
    EXPECT_EQ(collapse, (decltype(collapse){{"off", "Never"}, {"collapsed", "Collapse to Button"}}));

    std::vector<std::pair<std::string_view, std::string_view>> expand;
    for (const auto trigger : ExpandTrigger::allCases()) {
        expand.emplace_back(trigger.rawValue(), trigger.displayName());
    }
    EXPECT_EQ(expand, (decltype(expand){{"hover", "On Hover"}, {"click", "On Click"}}));

    std::vector<std::pair<std::string_view, std::string_view>> fullScreen;
    for (const auto visibility : FullScreenVisibility::allCases()) {
        fullScreen.emplace_back(visibility.rawValue(), visibility.displayName());
    }
    EXPECT_EQ(fullScreen,
              (decltype(fullScreen){{"hide", "Hide on Fullscreen"}, {"alwaysVisible", "Always Visible"}}));

    EXPECT_EQ(FullScreenVisibility::fromRawValue("alwaysVisible"), FullScreenVisibility::alwaysVisible);
    // Raw values match by exact case, and empty text matches none.
    EXPECT_EQ(FullScreenVisibility::fromRawValue("AlwaysVisible"), std::nullopt);
    EXPECT_EQ(CollapseMode::fromRawValue(""), std::nullopt);
}
