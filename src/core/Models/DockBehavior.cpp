#include "Models/DockBehavior.hpp"

namespace korvane {
namespace {

using CollapseMode = DockBehavior::CollapseMode;
using ExpandTrigger = DockBehavior::ExpandTrigger;
using FullScreenVisibility = DockBehavior::FullScreenVisibility;

constexpr RawValueTable<CollapseMode::Value, 2> collapseModeRawValues{{
    {CollapseMode::off, "off"},
    {CollapseMode::collapsed, "collapsed"},
}};

constexpr RawValueTable<ExpandTrigger::Value, 2> expandTriggerRawValues{{
    {ExpandTrigger::hover, "hover"},
    {ExpandTrigger::click, "click"},
}};

constexpr RawValueTable<FullScreenVisibility::Value, 2> fullScreenVisibilityRawValues{{
    {FullScreenVisibility::hide, "hide"},
    {FullScreenVisibility::alwaysVisible, "alwaysVisible"},
}};

// A stored collapse mode that is not a valid raw value (or not text at all) reads as `off`
// instead of failing the record, so one odd value never costs the user a whole dock.
CollapseMode readCollapseMode(const JsonReader& reader) {
    const Json* value = reader.find("collapseMode");
    if (value == nullptr || !value->is_string()) {
        return CollapseMode::off;
    }
    return enumFromRawValue(value->get<std::string>(), collapseModeRawValues).value_or(CollapseMode::off);
}

} // namespace

std::optional<CollapseMode> CollapseMode::fromRawValue(std::string_view raw) {
    if (auto value = enumFromRawValue(raw, collapseModeRawValues)) {
        return CollapseMode(*value);
    }
    return std::nullopt;
}

const std::vector<CollapseMode>& CollapseMode::allCases() {
    static const std::vector<CollapseMode> cases{off, collapsed};
    return cases;
}

std::string_view CollapseMode::rawValue() const {
    return rawValueOf(value_, collapseModeRawValues);
}

std::string_view CollapseMode::displayName() const {
    switch (value_) {
    case off:
        return "Never";
    case collapsed:
        return "Collapse to Button";
    }
    return {};
}

std::optional<ExpandTrigger> ExpandTrigger::fromRawValue(std::string_view raw) {
    if (auto value = enumFromRawValue(raw, expandTriggerRawValues)) {
        return ExpandTrigger(*value);
    }
    return std::nullopt;
}

const std::vector<ExpandTrigger>& ExpandTrigger::allCases() {
    static const std::vector<ExpandTrigger> cases{hover, click};
    return cases;
}

std::string_view ExpandTrigger::rawValue() const {
    return rawValueOf(value_, expandTriggerRawValues);
}

std::string_view ExpandTrigger::displayName() const {
    switch (value_) {
    case hover:
        return "On Hover";
    case click:
        return "On Click";
    }
    return {};
}

std::optional<FullScreenVisibility> FullScreenVisibility::fromRawValue(std::string_view raw) {
    if (auto value = enumFromRawValue(raw, fullScreenVisibilityRawValues)) {
        return FullScreenVisibility(*value);
    }
    return std::nullopt;
}

const std::vector<FullScreenVisibility>& FullScreenVisibility::allCases() {
    static const std::vector<FullScreenVisibility> cases{hide, alwaysVisible};
    return cases;
}

std::string_view FullScreenVisibility::rawValue() const {
    return rawValueOf(value_, fullScreenVisibilityRawValues);
}

std::string_view FullScreenVisibility::displayName() const {
    switch (value_) {
    case hide:
        return "Hide on Fullscreen";
    case alwaysVisible:
        return "Always Visible";
    }
    return {};
}

const DockBehavior& DockBehavior::defaultBehavior() {
    static const DockBehavior behavior{};
    return behavior;
}

DockBehavior DockBehavior::fromLegacyAutoHide(bool legacyAutoHide) {
    DockBehavior behavior = defaultBehavior();
    behavior.autoHide = legacyAutoHide;
    return behavior;
}

CollapseMode JsonCoding<CollapseMode>::decode(const Json& j, const std::string& path) {
    return decodeRawEnum(j, path, collapseModeRawValues, "CollapseMode");
}

ExpandTrigger JsonCoding<ExpandTrigger>::decode(const Json& j, const std::string& path) {
    return decodeRawEnum(j, path, expandTriggerRawValues, "ExpandTrigger");
}

FullScreenVisibility JsonCoding<FullScreenVisibility>::decode(const Json& j, const std::string& path) {
    return decodeRawEnum(j, path, fullScreenVisibilityRawValues, "FullScreenVisibility");
}

DockBehavior JsonCoding<DockBehavior>::decode(const Json& j, const std::string& path) {
    const JsonReader reader(j, path);
    const DockBehavior& fallback = DockBehavior::defaultBehavior();
    DockBehavior behavior;
    behavior.autoHide = reader.defaulted("autoHide", fallback.autoHide);
    behavior.autoHideDelay = reader.defaulted("autoHideDelay", fallback.autoHideDelay);
    behavior.revealZoneDepth = reader.defaulted("revealZoneDepth", fallback.revealZoneDepth);
    behavior.stayVisibleOnDesktop = reader.defaulted("stayVisibleOnDesktop", fallback.stayVisibleOnDesktop);
    behavior.collapseMode = readCollapseMode(reader);
    behavior.expandTrigger = reader.defaulted("expandTrigger", fallback.expandTrigger);
    behavior.fullScreenVisibility = reader.defaulted("fullScreenVisibility", fallback.fullScreenVisibility);
    return behavior;
}

Json JsonCoding<DockBehavior>::encode(const DockBehavior& v) {
    return JsonObjectBuilder()
        .set("autoHide", v.autoHide)
        .set("autoHideDelay", v.autoHideDelay)
        .set("revealZoneDepth", v.revealZoneDepth)
        .set("stayVisibleOnDesktop", v.stayVisibleOnDesktop)
        .set("collapseMode", v.collapseMode)
        .set("expandTrigger", v.expandTrigger)
        .set("fullScreenVisibility", v.fullScreenVisibility)
        .build();
}

} // namespace korvane
