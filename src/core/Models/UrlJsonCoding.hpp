#pragma once

#include "Foundation/Json.hpp"
#include "Foundation/Url.hpp"

namespace korvane {

// URLs are written as their absolute text; text that is not an absolute URL fails the record.
template <> struct JsonCoding<Url> {
    static Url decode(const Json& j, const std::string& path);
    static Json encode(const Url& v) { return v.absoluteString(); }
};

} // namespace korvane
