/*
 * Converts between points and fractions of a rectangle. Both constructors clamp, while point() and
 * the JSON reader take fractions as they are, so a stored value above 1 gives a point outside the
 * rectangle.
 */
#include "Models/NormalizedPoint.hpp"

#include "Foundation/Hasher.hpp"

namespace korvane {
namespace {

// Not greater than 0, NaN included, is 0: a NaN kept here could never be saved.
double clampedToUnit(double value) {
    if (!(value > 0)) {
        return 0;
    }
    return value > 1 ? 1 : value;
}

} // namespace

NormalizedPoint::NormalizedPoint(double x, double y) : x(clampedToUnit(x)), y(clampedToUnit(y)) {}

NormalizedPoint::NormalizedPoint(Point point, const Rect& rect) {
    // When this fails, nothing is divided by zero and both fields keep their 0.5.
    if (rect.size.width > 0 && rect.size.height > 0) {
        // With a minimum x of 100 and a width of 200, x = 150 gives 0.25, and x = 400 gives 1.5,
        // clamped to 1.
        x = clampedToUnit((point.x - rect.minX()) / rect.width());
        y = clampedToUnit((point.y - rect.minY()) / rect.height());
    }
}

Point NormalizedPoint::point(const Rect& rect) const {
    return {rect.minX() + rect.width() * x, rect.minY() + rect.height() * y};
}

NormalizedPoint JsonCoding<NormalizedPoint>::decode(const JsonValue& j, const std::string& path) {
    const JsonReader reader(j, path);
    // Assigned field by field because the constructor would clamp.
    NormalizedPoint stored = NormalizedPoint::center();
    stored.x = reader.required<double>("x");
    stored.y = reader.required<double>("y");
    return stored;
}

Json JsonCoding<NormalizedPoint>::encode(const NormalizedPoint& v) {
    return JsonObjectBuilder().set("x", v.x).set("y", v.y).build();
}

} // namespace korvane

std::size_t
std::hash<korvane::NormalizedPoint>::operator()(const korvane::NormalizedPoint& value) const noexcept {
    return korvane::Hasher().combine(value.x, value.y).finalize();
}
