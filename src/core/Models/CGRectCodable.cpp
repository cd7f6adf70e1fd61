/*
 * Stores a rectangle as a JSON object of four numbers and hashes the same four fields, so equal
 * rectangles get equal hashes.
 */
#include "Models/CGRectCodable.hpp"

#include "Foundation/Hasher.hpp"

namespace korvane {

CGRectCodable JsonCoding<CGRectCodable>::decode(const JsonValue& j, const std::string& path) {
    const JsonReader reader(j, path);
    // None of the four keys has a default: a dock record whose frame lacks "height" fails instead
    // of gaining a flat dock.
    const double x = reader.required<double>("x");
    const double y = reader.required<double>("y");
    const double width = reader.required<double>("width");
    const double height = reader.required<double>("height");
    return {x, y, width, height};
}

Json JsonCoding<CGRectCodable>::encode(const CGRectCodable& v) {
    return JsonObjectBuilder()
        .set("x", v.x)
        .set("y", v.y)
        .set("width", v.width)
        .set("height", v.height)
        .build();
}

} // namespace korvane

std::size_t
std::hash<korvane::CGRectCodable>::operator()(const korvane::CGRectCodable& value) const noexcept {
    return korvane::Hasher().combine(value.x, value.y, value.width, value.height).finalize();
}
