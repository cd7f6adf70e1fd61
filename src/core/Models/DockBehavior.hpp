#pragma once

#include "Foundation/Json.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace korvane {

// How one extra dock hides and shows itself. A plain value, compared field by field.
struct DockBehavior {
    // Whether the dock is drawn as a single button until it is expanded.
    class CollapseMode {
    public:
        enum Value { off, collapsed };
        constexpr CollapseMode(Value value) : value_(value) {}
        constexpr operator Value() const { return value_; }

        static std::optional<CollapseMode> fromRawValue(std::string_view raw);
        static const std::vector<CollapseMode>& allCases();
        std::string_view rawValue() const;
        std::string_view displayName() const;

    private:
        Value value_;
    };

    // What expands a collapsed dock.
    class ExpandTrigger {
    public:
        enum Value { hover, click };
        constexpr ExpandTrigger(Value value) : value_(value) {}
        constexpr operator Value() const { return value_; }

        static std::optional<ExpandTrigger> fromRawValue(std::string_view raw);
        static const std::vector<ExpandTrigger>& allCases();
        std::string_view rawValue() const;
        std::string_view displayName() const;

    private:
        Value value_;
    };

    // Whether the dock hides while a full-screen window is on its screen.
    class FullScreenVisibility {
    public:
        enum Value { hide, alwaysVisible };
        constexpr FullScreenVisibility(Value value) : value_(value) {}
        constexpr operator Value() const { return value_; }

        static std::optional<FullScreenVisibility> fromRawValue(std::string_view raw);
        static const std::vector<FullScreenVisibility>& allCases();
        std::string_view rawValue() const;
        std::string_view displayName() const;

    private:
        Value value_;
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

template <> struct JsonCoding<DockBehavior::CollapseMode> {
    static DockBehavior::CollapseMode decode(const Json& j, const std::string& path);
    static Json encode(DockBehavior::CollapseMode v) { return std::string(v.rawValue()); }
};

template <> struct JsonCoding<DockBehavior::ExpandTrigger> {
    static DockBehavior::ExpandTrigger decode(const Json& j, const std::string& path);
    static Json encode(DockBehavior::ExpandTrigger v) { return std::string(v.rawValue()); }
};

template <> struct JsonCoding<DockBehavior::FullScreenVisibility> {
    static DockBehavior::FullScreenVisibility decode(const Json& j, const std::string& path);
    static Json encode(DockBehavior::FullScreenVisibility v) { return std::string(v.rawValue()); }
};

// Tolerant: every absent or null key takes the default. A value of the wrong type or an unknown
// raw value fails the record, except under "collapseMode", where it reads as `off`.
template <> struct JsonCoding<DockBehavior> {
    static DockBehavior decode(const Json& j, const std::string& path);
    static Json encode(const DockBehavior& v);
};

} // namespace korvane
