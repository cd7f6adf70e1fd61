#pragma once

#include "Foundation/Json.hpp"
#include "Foundation/Url.hpp"

namespace korvane {

// URLs are written as their text. A relative reference reads as written, so a hand-edited file
// loses nothing; text the platform refuses (empty, spaces, control characters) fails the record.
template <> struct JsonCoding<Url> {
    static Url decode(const JsonValue& j, const std::string& path);
    static Json encode(const Url& v) { return v.absoluteString(); }
};

} // namespace korvane
