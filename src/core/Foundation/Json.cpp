/*
 * Parses JSON text with simdjson and gives decoders one view, JsonValue, over either a parsed
 * document or an nlohmann tree; a non-null tree_ means the tree. Text goes through parseInto,
 * which retries once with overlong integers rewritten as reals and turns parser errors into
 * DecodingError. JsonDocument keeps the parsed form and hands out views that must not outlive it,
 * while parseJson copies everything into a tree. The decoders at the end read through these views
 * and carry a dotted path for their messages.
 */
#include "Foundation/Json.hpp"

#include <bit>
#include <charconv>
#include <optional>
#include <simdjson.h>
#include <type_traits>

namespace korvane {

namespace {

// simdjson reads the text (fast, UTF-8 checked, nesting bounded) and the values are then copied
// into nlohmann's tree, which the decoders use. Integers follow nlohmann's typing: a number
// without fraction or exponent that is not negative is unsigned.
Json toJson(simdjson::dom::element element) {
    // The recursion is bounded because parseOnce gives the parser maxJsonDepth as its limit, so
    // deeper data has already failed.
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

[[noreturn]] void throwTooDeep() {
    throw DecodingError("The data is nested more than " + std::to_string(maxJsonDepth) + " levels deep.");
}

// The text with each integer past 64 bits (that simdjson refuses) followed by "e0": simdjson then
// reads it as a double, correctly rounded, as nlohmann's reader does and as our writer writes some
// large doubles. Nullopt when the text holds no such integer. Costs one copy of the text, with
// the padding the parser reads past its end.
std::optional<std::string> withLongIntegersAsReals(std::string_view text) {
    std::string out;
    bool rewritten = false;
    bool inString = false;
    std::size_t copied = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote doesn't end the
            // string and digits inside strings stay untouched.
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
            continue;
        }
        if (c != '-' && (c < '0' || c > '9')) {
            continue;
        }
        std::size_t end = i + 1;
        while (end < text.size() &&
               ((text[end] >= '0' && text[end] <= '9') || text[end] == '.' || text[end] == 'e' ||
                text[end] == 'E' || text[end] == '+' || text[end] == '-')) {
            ++end;
        }
        const std::string_view token = text.substr(i, end - i);
        std::uint64_t magnitude = 0;
        const std::string_view digits = c == '-' ? token.substr(1) : token;
        // from_chars stops at a dot or exponent, so 1.5 doesn't count as an integer, but it passes
        // over all the digits even when they overflow. Thus 18446744073709551616 (2^64) is an
        // integer out of range and gets "e0", while -9223372036854775809 parses and is caught by
        // its magnitude, 2^63 + 1.
        const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
        const bool integer = !digits.empty() && stop == digits.data() + digits.size();
        // A negative integer fits when its magnitude is at most 2^63; "-0" among them.
        if ((integer && error == std::errc::result_out_of_range) ||
            (integer && c == '-' && magnitude > std::uint64_t{1} << 63)) {
            if (!rewritten) {
                out.reserve(text.size() + simdjson::SIMDJSON_PADDING);
                rewritten = true;
            }
            // Copies everything since the previous rewrite, this number included, so the text
            // between long integers passes through unchanged.
            out.append(text.substr(copied, end - copied)).append("e0");
            copied = end;
        }
        // The loop's own increment then lands on the first character after the number.
        i = end - 1;
    }
    if (!rewritten) {
        return std::nullopt;
    }
    out.append(text.substr(copied));
    // Each "e0" takes two bytes of the room reserved at the first rewrite, so many of them can use
    // up the padding.
    if (out.capacity() - out.size() < simdjson::SIMDJSON_PADDING) {
        out.reserve(out.size() + simdjson::SIMDJSON_PADDING);
    }
    return out;
}

} // namespace

// Builds and opens the views of elements inside a document. An element is kept in a view as the
// parser's own handle (a document and a place in it), copied bit for bit.
struct JsonValueAccess {
    // bit_cast needs both types trivially copyable and of equal size; this stops the build if
    // simdjson's handle changes shape.
    static_assert(std::is_trivially_copyable_v<simdjson::dom::element> &&
                  sizeof(simdjson::dom::element) == sizeof(JsonValue::Element));

    static JsonValue make(simdjson::dom::element element) {
        return JsonValue(std::bit_cast<JsonValue::Element>(element));
    }
    static const Json* tree(const JsonValue& value) { return value.tree_; }
    static simdjson::dom::element element(const JsonValue& value) {
        return std::bit_cast<simdjson::dom::element>(value.element_);
    }
};

namespace {

JsonValue::Kind kindOf(simdjson::dom::element element) {
    switch (element.type()) {
    case simdjson::dom::element_type::ARRAY:
        return JsonValue::Kind::array;
    case simdjson::dom::element_type::OBJECT:
        return JsonValue::Kind::object;
    case simdjson::dom::element_type::INT64:
        // simdjson gives 5 as INT64 and uses UINT64 only above the signed range, so the sign
        // decides the kind here.
        return element.get_int64().value_unsafe() >= 0 ? JsonValue::Kind::unsignedInteger
                                                       : JsonValue::Kind::integer;
    case simdjson::dom::element_type::UINT64:
        return JsonValue::Kind::unsignedInteger;
    case simdjson::dom::element_type::DOUBLE:
        return JsonValue::Kind::real;
    case simdjson::dom::element_type::STRING:
        return JsonValue::Kind::string;
    case simdjson::dom::element_type::BOOL:
        return JsonValue::Kind::boolean;
    case simdjson::dom::element_type::NULL_VALUE:
        break;
    }
    return JsonValue::Kind::null;
}

JsonValue::Kind kindOf(const Json& tree) {
    switch (tree.type()) {
    case Json::value_t::boolean:
        return JsonValue::Kind::boolean;
    case Json::value_t::number_integer:
        // A tree built in code may hold 5 as a signed number; calling it unsigned gives the same
        // kind as the same value in a parsed document.
        return tree.get<std::int64_t>() >= 0 ? JsonValue::Kind::unsignedInteger : JsonValue::Kind::integer;
    case Json::value_t::number_unsigned:
        return JsonValue::Kind::unsignedInteger;
    case Json::value_t::number_float:
        return JsonValue::Kind::real;
    case Json::value_t::string:
        return JsonValue::Kind::string;
    case Json::value_t::array:
        return JsonValue::Kind::array;
    case Json::value_t::object:
        return JsonValue::Kind::object;
    case Json::value_t::binary:
        return JsonValue::Kind::binary;
    default:
        return JsonValue::Kind::null;
    }
}

} // namespace

JsonValue::Kind JsonValue::kind() const {
    return tree_ != nullptr ? kindOf(*tree_) : kindOf(JsonValueAccess::element(*this));
}

bool JsonValue::boolValue() const {
    // value_unsafe reads without reporting a wrong type, so callers check kind() before using this
    // or the other typed accessors.
    return tree_ != nullptr ? tree_->get<bool>() : JsonValueAccess::element(*this).get_bool().value_unsafe();
}

std::int64_t JsonValue::integerValue() const {
    return tree_ != nullptr ? tree_->get<std::int64_t>()
                            : JsonValueAccess::element(*this).get_int64().value_unsafe();
}

std::uint64_t JsonValue::unsignedValue() const {
    // Meant for the unsignedInteger kind: a negative number wraps, -1 giving 18446744073709551615.
    if (tree_ != nullptr) {
        return tree_->get<std::uint64_t>();
    }
    const simdjson::dom::element element = JsonValueAccess::element(*this);
    return element.is_uint64() ? element.get_uint64().value_unsafe()
                               : static_cast<std::uint64_t>(element.get_int64().value_unsafe());
}

double JsonValue::realValue() const {
    // Integers convert too, on both sides, so 3 reads as 3.0; beyond 2^53 the result may be
    // rounded.
    return tree_ != nullptr ? tree_->get<double>()
                            : JsonValueAccess::element(*this).get_double().value_unsafe();
}

std::string_view JsonValue::stringValue() const {
    // The view points into the tree or the document and is valid only while that lives unchanged.
    return tree_ != nullptr ? std::string_view(tree_->get_ref<const std::string&>())
                            : JsonValueAccess::element(*this).get_string().value_unsafe();
}

const Bytes& JsonValue::binaryValue() const {
    // JSON text has no binary type, so only a tree can report Kind::binary. Call this after
    // checking for that kind, since tree_ is used without a null test.
    return tree_->get_binary();
}

std::string JsonValue::numberText() const {
    if (tree_ != nullptr) {
        return tree_->dump();
    }
    // The number is wrapped in a Json so that both sources are printed by the same writer. The
    // value must be a number: other kinds would fall into the real case.
    switch (kind()) {
    case Kind::integer:
        return Json(integerValue()).dump();
    case Kind::unsignedInteger:
        return Json(unsignedValue()).dump();
    default:
        return Json(realValue()).dump();
    }
}

std::optional<JsonValue> JsonValue::member(std::string_view key) const {
    if (tree_ != nullptr) {
        const auto it = tree_->find(key);
        return it == tree_->end() ? std::nullopt : std::optional<JsonValue>(*it);
    }
    // The scan runs to the end so that the last of repeated keys wins, as in toJson: {"a":1,"a":2}
    // gives 2. Each lookup therefore costs a pass over the whole object.
    std::optional<JsonValue> found;
    for (const auto field : simdjson::dom::object(JsonValueAccess::element(*this))) {
        if (field.key == key) {
            found = JsonValueAccess::make(field.value);
        }
    }
    return found;
}

void JsonValue::forEachElement(const std::function<void(const JsonValue&)>& visit) const {
    if (tree_ != nullptr) {
        for (const Json& element : *tree_) {
            visit(element);
        }
        return;
    }
    for (const simdjson::dom::element element : simdjson::dom::array(JsonValueAccess::element(*this))) {
        visit(JsonValueAccess::make(element));
    }
}

void JsonValue::forEachMember(const std::function<void(std::string_view, const JsonValue&)>& visit) const {
    if (tree_ != nullptr) {
        for (const auto& [key, value] : tree_->items()) {
            visit(key, value);
        }
        return;
    }
    // Unlike member(), this visits a repeated key once for each time it occurs, in the order of
    // the text.
    for (const auto field : simdjson::dom::object(JsonValueAccess::element(*this))) {
        visit(field.key, JsonValueAccess::make(field.value));
    }
}

// Elements point at their document. Keeping it on the heap behind parsed_ means that moving a
// JsonDocument leaves it in place and its views stay valid.
struct JsonDocument::Parsed {
    simdjson::dom::document document;
};

namespace {

// Loading reads many small records in a row; one parser kept for them saves allocating its
// buffers for each. A large text gets a parser of its own, freed once it has parsed, so that only
// the document stays.
simdjson::error_code parseOnce(simdjson::dom::document& document, std::string_view text, bool padded) {
    static constexpr std::size_t reusedCapacity = 1 << 20;
    // Texts up to 1 MiB share this parser without a lock, so such parses must not run on two
    // threads at once.
    static simdjson::dom::parser reused(reusedCapacity);
    std::optional<simdjson::dom::parser> large;
    simdjson::dom::parser& parser = text.size() <= reusedCapacity ? reused : large.emplace(text.size());
    // Allocating here sets the depth limit before any parse. Buffers only grow: texts of 1000, 500
    // and 2000 bytes allocate for the first and third, while the second fits in what is there.
    if ((parser.max_depth() != maxJsonDepth || parser.capacity() < text.size()) &&
        parser.allocate(text.size(), maxJsonDepth) != simdjson::SUCCESS) {
        return simdjson::MEMALLOC;
    }
    simdjson::dom::element root;
    // The last argument lets the parser copy text that lacks padding, since it reads in blocks
    // past the end. The document keeps strings of its own, so the text may go once this returns.
    return parser.parse_into_document(document, text.data(), text.size(), !padded).get(root);
}

// `releasable`, when given, holds `text` and is freed once the text is no longer read.
void parseInto(simdjson::dom::document& document, std::string_view text, bool padded,
               std::string* releasable = nullptr) {
    auto error = parseOnce(document, text, padded);
    if (error == simdjson::NUMBER_ERROR) {
        // What the first attempt made is freed before the second one starts.
        document = simdjson::dom::document();
        // For any other malformed number, such as "1.", nothing is rewritten and the first error
        // is reported below.
        if (const auto rewritten = withLongIntegersAsReals(text)) {
            if (releasable != nullptr) {
                // Swapping with an empty string gives the memory back before the second parse
                // allocates. From here `text` dangles, so only the rewritten copy may be read.
                std::string().swap(*releasable);
            }
            error = parseOnce(document, *rewritten,
                              rewritten->capacity() - rewritten->size() >= simdjson::SIMDJSON_PADDING);
        }
    }
    switch (error) {
    case simdjson::SUCCESS:
        return;
    case simdjson::MEMALLOC:
    case simdjson::CAPACITY:
        throw DecodingError("The data is too large to read.");
    case simdjson::DEPTH_ERROR:
        throwTooDeep();
    default:
        throw DecodingError(std::string("The data isn't valid JSON: ") + simdjson::error_message(error));
    }
}

} // namespace

JsonDocument::JsonDocument(const std::string& text) : parsed_(std::make_unique<Parsed>()) {
    // Spare capacity counts as padding, which is why readFile reserves 64 extra bytes: such a
    // string is parsed in place without a copy.
    parseInto(parsed_->document, text, text.capacity() - text.size() >= simdjson::SIMDJSON_PADDING);
}

JsonDocument::JsonDocument(std::string&& text) : parsed_(std::make_unique<Parsed>()) {
    // The caller's string is emptied only when long integers force a second parse; otherwise it
    // keeps its contents.
    parseInto(parsed_->document, text, text.capacity() - text.size() >= simdjson::SIMDJSON_PADDING, &text);
}

JsonDocument::~JsonDocument() = default;
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;

JsonValue JsonDocument::root() const {
    return JsonValueAccess::make(parsed_->document.root());
}

Json parseJson(std::string_view text) {
    simdjson::dom::document document;
    // A string_view says nothing about the memory after its end, so the text is passed as
    // unpadded.
    parseInto(document, text, false);
    return toJson(document.root());
}

std::string describeJsonType(const JsonValue& value) {
    switch (value.kind()) {
    case JsonValue::Kind::null:
        return "null";
    case JsonValue::Kind::boolean:
        return "a Bool";
    case JsonValue::Kind::integer:
    case JsonValue::Kind::unsignedInteger:
        return "an integer";
    case JsonValue::Kind::real:
        return "a number";
    case JsonValue::Kind::string:
        return "a String";
    case JsonValue::Kind::array:
        return "an Array";
    case JsonValue::Kind::object:
        return "a Dictionary";
    default:
        return "an unsupported value";
    }
}

std::string joinCodingPath(const std::string& path, std::string_view key) {
    // A key "b" under path "a" gives "a.b"; at the root, where the path is empty, the key stands
    // alone.
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

std::string codingPlace(const std::string& path) {
    return path.empty() ? "value" : "\"" + path + "\"";
}

void throwTypeMismatch(const std::string& path, std::string_view expected, const JsonValue& found) {
    throw DecodingError(codingPlace(path) + ": expected to decode " + std::string(expected) + " but found " +
                        describeJsonType(found) + " instead.");
}

JsonReader::JsonReader(const JsonValue& object, std::string path) : object_(object), path_(std::move(path)) {
    if (!object.isObject()) {
        // Uses path_ because the parameter has already been moved from.
        throwTypeMismatch(path_, "a Dictionary", object);
    }
}

std::optional<JsonValue> JsonReader::find(std::string_view key) const {
    auto value = object_.member(key);
    // An explicit null counts as a missing key; call member() where the two must be told apart.
    if (value && value->isNull()) {
        return std::nullopt;
    }
    return value;
}

Date JsonCoding<Date>::decode(const JsonValue& j, const std::string& path) {
    const auto text = decodeJson<std::string>(j, path);
    if (auto date = Date::fromIso8601(text)) {
        return *date;
    }
    throw DecodingError(codingPlace(path) + ": expected date string to be ISO8601-formatted.");
}

Bytes JsonCoding<Bytes>::decode(const JsonValue& j, const std::string& path) {
    // Raw bytes occur only in a tree; parsed text carries them as a Base64 string, handled below.
    if (j.kind() == JsonValue::Kind::binary) {
        return j.binaryValue();
    }
    const auto text = decodeJson<std::string>(j, path);
    if (auto bytes = base64Decode(text)) {
        return *bytes;
    }
    throw DecodingError(codingPlace(path) + ": encountered Data is not valid Base64.");
}

Uuid JsonCoding<Uuid>::decode(const JsonValue& j, const std::string& path) {
    const auto text = decodeJson<std::string>(j, path);
    if (auto id = Uuid::parse(text)) {
        return *id;
    }
    throw DecodingError(codingPlace(path) + ": attempted to decode UUID from invalid UUID string.");
}

PayloadCase decodePayloadCase(const JsonValue& j, const std::string& path,
                              std::initializer_list<std::string_view> cases) {
    if (!j.isObject()) {
        throwTypeMismatch(path, "a Dictionary", j);
    }
    std::optional<PayloadCase> found;
    std::size_t matches = 0;
    // Only the listed names are counted, so other keys are ignored. With cases a and b,
    // {"a":1,"z":2} decodes as a, while {"a":1,"b":2} and {"z":2} throw. member() is used rather
    // than JsonReader::find, so a case whose payload is null still counts.
    for (const auto& name : cases) {
        if (auto payload = j.member(name)) {
            ++matches;
            found.emplace(PayloadCase{std::string(name), *payload, joinCodingPath(path, name)});
        }
    }
    if (matches != 1) {
        throw DecodingError("Invalid number of keys found, expected one.");
    }
    return *found;
}

Json encodePayloadCase(const std::string& name, Json payload) {
    // Builds the single-key form that decodePayloadCase reads: name "a" with payload 1 becomes
    // {"a":1}.
    Json out = Json::object();
    out[name] = std::move(payload);
    return out;
}

} // namespace korvane
