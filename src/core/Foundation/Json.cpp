#include "Foundation/Json.hpp"

#include <simdjson.h>

namespace korvane {

namespace {

// simdjson reads the text (fast, UTF-8 checked, nesting bounded) and the values are then copied
// into nlohmann's tree, which the decoders use. Integers follow nlohmann's typing: a number
// without fraction or exponent that is not negative is unsigned.
Json toJson(simdjson::dom::element element) {
    switch (element.type()) {
    case simdjson::dom::element_type::ARRAY: {
        Json array = Json::array();
        for (const simdjson::dom::element child : simdjson::dom::array(element)) {
            array.push_back(toJson(child));
        }
        return array;
    }
    case simdjson::dom::element_type::OBJECT: {
        Json object = Json::object();
        for (const auto field : simdjson::dom::object(element)) {
            // A repeated key keeps its last value, as nlohmann's own parser does.
            object[std::string(field.key)] = toJson(field.value);
        }
        return object;
    }
    case simdjson::dom::element_type::INT64: {
        const std::int64_t value = element.get_int64().value_unsafe();
        return value >= 0 ? Json(static_cast<std::uint64_t>(value)) : Json(value);
    }
    case simdjson::dom::element_type::UINT64:
        return element.get_uint64().value_unsafe();
    case simdjson::dom::element_type::DOUBLE:
        return element.get_double().value_unsafe();
    case simdjson::dom::element_type::STRING:
        return std::string(element.get_string().value_unsafe());
    case simdjson::dom::element_type::BOOL:
        return element.get_bool().value_unsafe();
    case simdjson::dom::element_type::NULL_VALUE:
        return nullptr;
    }
    return nullptr;
}

// The deepest nesting of arrays and objects in the text, counted outside strings and stopping
// once past the limit.
bool nestsDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) {
                return true;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

[[noreturn]] void throwTooDeep() {
    throw DecodingError("The data is nested more than " + std::to_string(maxJsonDepth) + " levels deep.");
}

// nlohmann's own parser, for numbers simdjson refuses: an integer past 64 bits, which nlohmann
// reads as a double (our writer writes some large doubles that way), and numbers no double holds,
// which nlohmann refuses as well.
Json parseWithNlohmann(std::string_view text) {
    if (nestsDeeperThan(text, maxJsonDepth)) {
        throwTooDeep();
    }
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        throw DecodingError(std::string("The data isn't valid JSON: ") + e.what());
    }
}

} // namespace

Json parseJson(std::string_view text) {
    // Loading reads many small records in a row; one parser kept for them saves allocating its
    // buffers for each. A large document gets a parser of its own, freed with it.
    static constexpr std::size_t reusedCapacity = 1 << 20;
    static simdjson::dom::parser reused(reusedCapacity);
    std::optional<simdjson::dom::parser> large;
    simdjson::dom::parser& parser = text.size() <= reusedCapacity ? reused : large.emplace(text.size());
    if ((parser.max_depth() != maxJsonDepth || parser.capacity() < text.size()) &&
        parser.allocate(text.size(), maxJsonDepth) != simdjson::SUCCESS) {
        throw DecodingError("The data is too large to read.");
    }
    simdjson::dom::element root;
    switch (const auto error = parser.parse(text.data(), text.size(), true).get(root)) {
    case simdjson::SUCCESS:
        return toJson(root);
    case simdjson::DEPTH_ERROR:
        throwTooDeep();
    case simdjson::NUMBER_ERROR:
        return parseWithNlohmann(text);
    default:
        throw DecodingError(std::string("The data isn't valid JSON: ") + simdjson::error_message(error));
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
