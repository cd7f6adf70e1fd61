#include "Foundation/Json.hpp"

namespace korvane {

Json parseJson(std::string_view text) {
    const Json::parser_callback_t limitDepth = [](int depth, Json::parse_event_t event, Json&) {
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
            depth >= maxJsonDepth) {
            throw DecodingError("The data is nested more than " + std::to_string(maxJsonDepth) +
                                " levels deep.");
        }
        return true;
    };
    try {
        return Json::parse(text.begin(), text.end(), limitDepth);
    } catch (const Json::parse_error& e) {
        throw DecodingError(std::string("The data isn't valid JSON: ") + e.what());
    }
}

std::string describeJsonType(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "a Bool";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return "an integer";
    case Json::value_t::number_float:
        return "a number";
    case Json::value_t::string:
        return "a String";
    case Json::value_t::array:
        return "an Array";
    case Json::value_t::object:
        return "a Dictionary";
    default:
        return "an unsupported value";
    }
}

std::string joinCodingPath(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

std::string codingPlace(const std::string& path) {
    return path.empty() ? "value" : "\"" + path + "\"";
}

void throwTypeMismatch(const std::string& path, std::string_view expected, const Json& found) {
    throw DecodingError(codingPlace(path) + ": expected to decode " + std::string(expected) + " but found " +
                        describeJsonType(found) + " instead.");
}

JsonReader::JsonReader(const Json& object, std::string path) : object_(object), path_(std::move(path)) {
    if (!object.is_object()) {
        throwTypeMismatch(path_, "a Dictionary", object);
    }
}

const Json* JsonReader::find(std::string_view key) const {
    const auto it = object_.find(key);
    if (it == object_.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

Date JsonCoding<Date>::decode(const Json& j, const std::string& path) {
    const auto text = decodeJson<std::string>(j, path);
    if (auto date = Date::fromIso8601(text)) {
        return *date;
    }
    throw DecodingError(codingPlace(path) + ": expected date string to be ISO8601-formatted.");
}

Bytes JsonCoding<Bytes>::decode(const Json& j, const std::string& path) {
    if (j.is_binary()) {
        return j.get_binary();
    }
    const auto text = decodeJson<std::string>(j, path);
    if (auto bytes = base64Decode(text)) {
        return *bytes;
    }
    throw DecodingError(codingPlace(path) + ": encountered Data is not valid Base64.");
}

Uuid JsonCoding<Uuid>::decode(const Json& j, const std::string& path) {
    const auto text = decodeJson<std::string>(j, path);
    if (auto id = Uuid::parse(text)) {
        return *id;
    }
    throw DecodingError(codingPlace(path) + ": attempted to decode UUID from invalid UUID string.");
}

PayloadCase decodePayloadCase(const Json& j, const std::string& path,
                              std::initializer_list<std::string_view> cases) {
    if (!j.is_object()) {
        throwTypeMismatch(path, "a Dictionary", j);
    }
    std::optional<PayloadCase> found;
    std::size_t matches = 0;
    for (const auto& name : cases) {
        const auto it = j.find(name);
        if (it != j.end()) {
            ++matches;
            found = PayloadCase{std::string(name), &*it, joinCodingPath(path, name)};
        }
    }
    if (matches != 1) {
        throw DecodingError("Invalid number of keys found, expected one.");
    }
    return *found;
}

Json encodePayloadCase(const std::string& name, Json payload) {
    Json out = Json::object();
    out[name] = std::move(payload);
    return out;
}

} // namespace korvane
