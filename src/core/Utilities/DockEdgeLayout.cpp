#include "Utilities/DockEdgeLayout.hpp"

namespace korvane {
namespace {

constexpr RawValueTable<Orientation::Value, 2> orientationRawValues{{
    {Orientation::horizontal, "horizontal"},
    {Orientation::vertical, "vertical"},
}};

constexpr RawValueTable<DockEdge::Value, 4> dockEdgeRawValues{{
    {DockEdge::top, "top"},
    {DockEdge::left, "left"},
    {DockEdge::bottom, "bottom"},
    {DockEdge::right, "right"},
}};

} // namespace

const std::vector<Orientation>& Orientation::allCases() {
    static const std::vector<Orientation> cases{horizontal, vertical};
    return cases;
}

std::string_view Orientation::rawValue() const {
    return rawValueOf(value_, orientationRawValues);
}

std::string_view Orientation::displayName() const {
    return value_ == horizontal ? "Horizontal" : "Vertical";
}

std::optional<DockEdge> DockEdge::fromRawValue(std::string_view raw) {
    if (auto value = enumFromRawValue(raw, dockEdgeRawValues)) {
        return DockEdge(*value);
    }
    return std::nullopt;
}

const std::vector<DockEdge>& DockEdge::allCases() {
    static const std::vector<DockEdge> cases{top, left, bottom, right};
    return cases;
}

std::string_view DockEdge::rawValue() const {
    return rawValueOf(value_, dockEdgeRawValues);
}

std::string_view DockEdge::displayName() const {
    switch (value_) {
    case top:
        return "Top";
    case left:
        return "Left";
    case bottom:
        return "Bottom";
    case right:
        return "Right";
    }
    return {};
}

Orientation DockEdge::orientation() const {
    return value_ == top || value_ == bottom ? Orientation::horizontal : Orientation::vertical;
}

Orientation JsonCoding<Orientation>::decode(const Json& j, const std::string& path) {
    return decodeRawEnum(j, path, orientationRawValues, "Orientation");
}

DockEdge JsonCoding<DockEdge>::decode(const Json& j, const std::string& path) {
    return decodeRawEnum(j, path, dockEdgeRawValues, "DockEdge");
}

} // namespace korvane
