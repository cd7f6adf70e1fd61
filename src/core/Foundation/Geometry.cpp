/*
 * Compares and combines rectangles by their min and max edges, so a negative width or height
 * counts like its standardized form.
 */
#include "Foundation/Geometry.hpp"

namespace korvane {

bool Rect::contains(const Rect& r) const {
    return !r.isEmpty() && r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() &&
           r.maxY() <= maxY();
}

bool Rect::intersects(const Rect& r) const {
    // Strict comparisons: spans 0 to 10 and 10 to 20 share an edge but don't intersect.
    return !isEmpty() && !r.isEmpty() && r.minX() < maxX() && minX() < r.maxX() && r.minY() < maxY() &&
           minY() < r.maxY();
}

Rect Rect::intersection(const Rect& r) const {
    if (!intersects(r)) {
        return {};
    }
    const double x = std::max(minX(), r.minX());
    const double y = std::max(minY(), r.minY());
    return {x, y, std::min(maxX(), r.maxX()) - x, std::min(maxY(), r.maxY()) - y};
}

Rect Rect::unionWith(const Rect& r) const {
    // A null operand's infinite origin would otherwise make the far edge infinite.
    if (isNull()) {
        return r.standardized();
    }
    if (r.isNull()) {
        return standardized();
    }
    const double x = std::min(minX(), r.minX());
    const double y = std::min(minY(), r.minY());
    return {x, y, std::max(maxX(), r.maxX()) - x, std::max(maxY(), r.maxY()) - y};
}

} // namespace korvane
