/*
 * Parses a JSON string as a URL or relative reference, and reports refused text with its place.
 */
#include "Models/UrlJsonCoding.hpp"

namespace korvane {

Url JsonCoding<Url>::decode(const JsonValue& j, const std::string& path) {
    const auto text = decodeJson<std::string>(j, path);
    if (auto url = Url::parseReference(text)) {
        return *url;
    }
    throw DecodingError(codingPlace(path) + ": Invalid URL string.");
}

} // namespace korvane
