#pragma once

#include "Foundation/Geometry.hpp"
#include "Foundation/Json.hpp"

#include <functional>

namespace korvane {

// A position inside a rectangle as fractions of its width and height, from its minimum corner.
// The constructors keep it within 0 to 1; a stored value is taken as it stands.
struct NormalizedPoint {
    double x = 0.5;
    double y = 0.5;

    // Each value clamped to 0 to 1.
    NormalizedPoint(double x, double y);
    // Where `point` lies in `rect`; the centre for a rectangle without area.
    NormalizedPoint(Point point, const Rect& rect);

    static NormalizedPoint center() { return {0.5, 0.5}; }

    // The point at these fractions of `rect`; not clamped.
    Point point(const Rect& rect) const;

    bool operator==(const NormalizedPoint&) const = default;
};

// Reading does not clamp: the numbers stay as stored.
template <> struct JsonCoding<NormalizedPoint> {
    static NormalizedPoint decode(const JsonValue& j, const std::string& path);
    static Json encode(const NormalizedPoint& v);
};

} // namespace korvane

template <> struct std::hash<korvane::NormalizedPoint> {
    std::size_t operator()(const korvane::NormalizedPoint& value) const noexcept;
};
