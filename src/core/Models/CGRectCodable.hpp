/*
 * Holds a rectangle as four flat numbers for storage, converts it to and from the nested Rect, and
 * declares its JSON coding and hash.
 */
#pragma once

#include "Foundation/Geometry.hpp"
#include "Foundation/Json.hpp"

#include <functional>

namespace korvane {

// A rectangle as the record files store it: origin and size, as given (never standardized).
struct CGRectCodable {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    CGRectCodable() = default;
    CGRectCodable(double x, double y, double width, double height)
        : x(x), y(y), width(width), height(height) {}
    // Explicit, so a Rect turns into the stored form only where the code asks for it. The numbers
    // are copied as they are, so a negative width or height is kept.
    explicit CGRectCodable(const Rect& rect)
        : CGRectCodable(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height) {}

    Rect cgRect() const { return {x, y, width, height}; }

    bool operator==(const CGRectCodable&) const = default;
};

template <> struct JsonCoding<CGRectCodable> {
    static CGRectCodable decode(const JsonValue& j, const std::string& path);
    static Json encode(const CGRectCodable& v);
};

} // namespace korvane

template <> struct std::hash<korvane::CGRectCodable> {
    std::size_t operator()(const korvane::CGRectCodable& value) const noexcept;
};
