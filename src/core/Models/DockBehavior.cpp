/*
 * Supplies the display texts, defaults, JSON form and hash of a dock's hiding settings. Decoding
 * takes each absent field from the shared default value, so an empty object decodes to a value
 * equal to defaultBehavior(). Encoding and hashing cover the same seven fields that equality
 * compares.
 */
#include "Models/DockBehavior.hpp"

#include "Foundation/Hasher.hpp"

namespace korvane {
namespace {

using CollapseMode = DockBehavior::CollapseMode;
using ExpandTrigger = DockBehavior::ExpandTrigger;
using FullScreenVisibility = DockBehavior::FullScreenVisibility;

// A stored collapse mode that is not a valid raw value (or not text at all) reads as `off`
// instead of failing the record, so one odd value never costs the user a whole dock.
CollapseMode readCollapseMode(const JsonReader& reader) {
    // The kind is tested before the text is asked for. Thus "collapsed" gives collapsed, while an
    // unknown word, the number 3 or a missing key gives off.
    const auto value = reader.find("collapseMode");
    if (!value || value->kind() != JsonValue::Kind::string) {
        return CollapseMode::off;
    }
    return CollapseMode::fromRawValue(value->stringValue()).value_or(CollapseMode::off);
}

} // namespace

std::string_view CollapseMode::displayName() const {
    switch (Value(*this)) {
    case off:
        return "Never";
    case collapsed:
        return "Collapse to Button";
    }
    return {};
}

std::string_view ExpandTrigger::displayName() const {
    switch (Value(*this)) {
    case hover:
        return "On Hover";
    case click:
        return "On Click";
    }
    return {};
}

std::string_view FullScreenVisibility::displayName() const {
    switch (Value(*this)) {
    case hide:
        return "Hide on Fullscreen";
    case alwaysVisible:
        return "Always Visible";
    }
    return {};
}

const DockBehavior& DockBehavior::defaultBehavior() {
    // Built on the first call and shared from then on; the language guarantees a single
    // initialization even when several threads arrive together.
    static const DockBehavior behavior{};
    return behavior;
}

DockBehavior DockBehavior::fromLegacyAutoHide(bool legacyAutoHide) {
    // Works on a copy, so the shared default stays unchanged. With true, the result hides
    // automatically after 0.4 seconds and keeps a reveal zone of 20 points.
    DockBehavior behavior = defaultBehavior();
    behavior.autoHide = legacyAutoHide;
    return behavior;
}

DockBehavior JsonCoding<DockBehavior>::decode(const JsonValue& j, const std::string& path) {
    const JsonReader reader(j, path);
    const DockBehavior& fallback = DockBehavior::defaultBehavior();
    DockBehavior behavior;
    behavior.autoHide = reader.defaulted("autoHide", fallback.autoHide);
    behavior.autoHideDelay = reader.defaulted("autoHideDelay", fallback.autoHideDelay);
    behavior.revealZoneDepth = reader.defaulted("revealZoneDepth", fallback.revealZoneDepth);
    behavior.stayVisibleOnDesktop = reader.defaulted("stayVisibleOnDesktop", fallback.stayVisibleOnDesktop);
    // Goes through its own reader because defaulted() would fail the whole record on an unknown
    // raw value, as it does for the two fields below.
    behavior.collapseMode = readCollapseMode(reader);
    behavior.expandTrigger = reader.defaulted("expandTrigger", fallback.expandTrigger);
    behavior.fullScreenVisibility = reader.defaulted("fullScreenVisibility", fallback.fullScreenVisibility);
    return behavior;
}

Json JsonCoding<DockBehavior>::encode(const DockBehavior& v) {
    // These keys must match the ones decode reads: with a key renamed only here, decode would
    // quietly fall back to the default.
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

std::size_t std::hash<korvane::DockBehavior>::operator()(const korvane::DockBehavior& value) const noexcept {
    return korvane::Hasher()
        .combine(value.autoHide, value.autoHideDelay, value.revealZoneDepth, value.stayVisibleOnDesktop,
                 value.collapseMode, value.expandTrigger, value.fullScreenVisibility)
        .finalize();
}
