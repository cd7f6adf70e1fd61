#pragma once

#include "Foundation/Json.hpp"
#include "Foundation/RawEnum.hpp"

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace korvane {

// How one extra dock hides and shows itself. A plain value, compared field by field.
struct DockBehavior {
    // Whether the dock is drawn as a single button until it is expanded.
    struct CollapseModeCases {
        enum Value { off, collapsed };
    };
    class CollapseMode : public RawEnum<CollapseMode, CollapseModeCases> {
    public:
        using RawEnum::RawEnum;
        static constexpr RawValueTable<Value, 2> rawValues{{
            {off, "off"},
            {collapsed, "collapsed"},
        }};
        std::string_view displayName() const;
    };

    // What expands a collapsed dock.
    struct ExpandTriggerCases {
        enum Value { hover, click };
    };
    class ExpandTrigger : public RawEnum<ExpandTrigger, ExpandTriggerCases> {
    public:
        using RawEnum::RawEnum;
        static constexpr RawValueTable<Value, 2> rawValues{{
            {hover, "hover"},
            {click, "click"},
        }};
        std::string_view displayName() const;
    };

    // Whether the dock hides while a full-screen window is on its screen.
    struct FullScreenVisibilityCases {
        enum Value { hide, alwaysVisible };
    };
    class FullScreenVisibility : public RawEnum<FullScreenVisibility, FullScreenVisibilityCases> {
    public:
        using RawEnum::RawEnum;
        static constexpr RawValueTable<Value, 2> rawValues{{
            {hide, "hide"},
            {alwaysVisible, "alwaysVisible"},
        }};
        std::string_view displayName() const;
    };

    // The defaults below are those of defaultBehavior().
    bool autoHide = false;
    // Seconds between the pointer leaving the dock and the dock hiding: long enough that a pointer
    // slipping off the dock for a moment does not make it vanish.
    double autoHideDelay = 0.4;
    // Points: a strip deep enough to hit at the screen edge without reaching into other windows.
    double revealZoneDepth = 20;
    bool stayVisibleOnDesktop = true;
    CollapseMode collapseMode = CollapseMode::off;
    ExpandTrigger expandTrigger = ExpandTrigger::hover;
    FullScreenVisibility fullScreenVisibility = FullScreenVisibility::hide;

    static const DockBehavior& defaultBehavior();
    // The default behaviour with only `autoHide` taken from a record written before behaviours
    // existed.
    static DockBehavior fromLegacyAutoHide(bool legacyAutoHide);

    bool collapsesToButton() const { return collapseMode == CollapseMode::collapsed; }
    bool isCollapsed(bool isExpanded) const { return collapsesToButton() && !isExpanded; }

    bool operator==(const DockBehavior&) const = default;
};

// Tolerant: every absent or null key takes the default. A value of the wrong type or an unknown
// raw value fails the record, except under "collapseMode", where it reads as `off`.
template <> struct JsonCoding<DockBehavior> {
    static DockBehavior decode(const JsonValue& j, const std::string& path);
    static Json encode(const DockBehavior& v);
};

} // namespace korvane

template <> struct std::hash<korvane::DockBehavior> {
    std::size_t operator()(const korvane::DockBehavior& value) const noexcept;
};
