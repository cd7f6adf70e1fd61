#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvane {

// Points, sizes and rectangles in the global screen space: origin at the bottom left of the main
// screen, y growing upward. Code that receives top-left frames flips them explicitly.
struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}
    constexpr Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}

    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    double midX() const { return (minX() + maxX()) / 2; }
    double midY() const { return (minY() + maxY()) / 2; }
    double width() const { return std::abs(size.width); }
    double height() const { return std::abs(size.height); }
    Point center() const { return {midX(), midY()}; }

    // The rectangle that is nowhere, as the platform's null rectangle: its origin is infinite.
    static constexpr Rect null() {
        return {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(), 0, 0};
    }
    bool isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }
    // A rectangle with no area.
    bool isEmpty() const { return size.width == 0 || size.height == 0; }
    // Standardized: the same rectangle with a non-negative width and height.
    Rect standardized() const { return {minX(), minY(), width(), height()}; }

    // Half-open on the far edges, as the platform's point-in-rectangle test.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    bool contains(const Rect& r) const;
    bool intersects(const Rect& r) const;
    // The overlap; an empty rectangle at the origin when there is none.
    Rect intersection(const Rect& r) const;
    // The smallest rectangle enclosing both. An operand without area still counts (a line or a
    // point stretches the result); only a null rectangle is ignored.
    Rect unionWith(const Rect& r) const;
    Rect insetBy(double dx, double dy) const {
        return {minX() + dx, minY() + dy, width() - 2 * dx, height() - 2 * dy};
    }
    Rect offsetBy(double dx, double dy) const {
        return {origin.x + dx, origin.y + dy, size.width, size.height};
    }

    bool operator==(const Rect&) const = default;
};

} // namespace korvane
