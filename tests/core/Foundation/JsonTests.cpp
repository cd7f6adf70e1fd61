/*
 * Checks the JSON layer in both directions: parsing text, decoding it into typed values, and
 * writing it back in pretty and compact form. Text goes through parseJson or JsonDocument, then
 * JsonReader or the decode functions turn values into C++ types, and every refusal on the way is
 * expected as a DecodingError. The writer tests lean on the parser, reading written text back to
 * show that values survive a save.
 */
#include "../../shared/CommaDecimalLocale.hpp"
#include "Foundation/Json.hpp"
#include "Foundation/JsonWriter.hpp"

#include <gtest/gtest.h>
#include <limits>

using namespace korvane;

namespace {

enum class Edge { top, bottom };
// Pairs each enumerator with its text, and serves both decodeRawEnum and rawValueOf, so the two
// directions cannot drift apart.
constexpr RawValueTable<Edge, 2> edgeRaw{{{Edge::top, "top"}, {Edge::bottom, "bottom"}}};

} // namespace

TEST(Json, ParserKeepsBooleansIntegersAndRealsApart) {
    const Json j = parseJson(R"({"b": true, "i": 72, "r": 72.5, "n": null})");
    EXPECT_TRUE(j["b"].is_boolean());
    EXPECT_TRUE(j["i"].is_number_integer());
    EXPECT_TRUE(j["r"].is_number_float());
    EXPECT_TRUE(j["n"].is_null());
}

TEST(Json, NestingPastTheLimitIsADecodeFailureNotACrash) {
    // Builds nested empty arrays: 3 levels give [[[]]].
    const auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    EXPECT_THROW(parseJson(nested(100000)), DecodingError);
    EXPECT_THROW(parseJson(nested(maxJsonDepth + 1)), DecodingError);
    EXPECT_NO_THROW(parseJson(nested(maxJsonDepth)));
    // The object counts as a level too, so only maxJsonDepth - 1 arrays fit inside it.
    EXPECT_NO_THROW(parseJson("{\"a\": " + nested(maxJsonDepth - 1) + "}"));
    EXPECT_THROW(parseJson("{\"a\": "), DecodingError);
    // Brackets inside strings do not count.
    EXPECT_NO_THROW(parseJson("[\"" + std::string(1000, '[') + "\\\"\"]"));
}

// Callers need to catch only one type. The texts cover numbers beyond a double, a lone surrogate,
// a trailing comma, a missing colon, a byte that is not UTF-8, empty and blank input, two
// documents in one text, and a cut-off literal.
TEST(Json, EveryFaultOfTheTextIsADecodingError) {
    // Numbers too large for a double used to escape as the library's own out_of_range.
    for (const char* text : {"1e999", "[1e999]", "{\"a\": -1e999}", "\"\\ud800\"", "[1,]", "{\"a\" 1}",
                             "\"\xff\"", "", "  ", "[] []", "nul"}) {
        EXPECT_THROW(parseJson(text), DecodingError) << text;
    }
}

TEST(Json, ParserReadsEdgeValuesAsTheRecordsNeedThem) {
    // An integer past 64 bits reads as a double: the writer writes some large doubles that way.
    const Json big = parseJson("[18446744073709551616, 123456789012345680000, -9223372036854775809]");
    EXPECT_TRUE(big[0].is_number_float());
    EXPECT_DOUBLE_EQ(big[1].get<double>(), 123456789012345680000.0);
    EXPECT_TRUE(big[2].is_number_float());
    // The outermost values that still fit 64 bits stay exact integers.
    const Json limits = parseJson("[18446744073709551615, -9223372036854775808, 0, -0, 2.5e-3]");
    EXPECT_EQ(limits[0].get<std::uint64_t>(), 18446744073709551615u);
    EXPECT_EQ(limits[1].get<std::int64_t>(), std::numeric_limits<std::int64_t>::min());
    EXPECT_TRUE(limits[2].is_number_unsigned());
    EXPECT_TRUE(limits[3].is_number_integer());
    EXPECT_DOUBLE_EQ(limits[4].get<double>(), 0.0025);
    EXPECT_EQ(parseJson(R"({"a": 1, "a": 2})")["a"], 2); // the last of a repeated key
    // The length 7 is needed because the text holds a zero byte, where a plain C string would end:
    // a, the zero and b take three bytes, and the surrogate pair becomes one character of four.
    EXPECT_EQ(parseJson(R"("a\u0000b\ud83d\ude00")").get<std::string>(),
              std::string("a\0b\xF0\x9F\x98\x80", 7));
    EXPECT_EQ(parseJson(" \t\r\n{}\n").size(), 0u);

    // Many small objects in one array, the shape that made the former depth check rescan.
    std::string many = "[";
    for (int i = 0; i < 80000; ++i) {
        many += i == 0 ? "{\"x\":1}" : ",{\"x\":1}";
    }
    EXPECT_EQ(parseJson(many + "]").size(), 80000u);
}

// A null counts as absent, so an optional key gives nullopt and a defaulted one its default, while
// a required key fails. An integer is accepted where a double is asked for.
TEST(Json, ReaderRequiredOptionalAndDefaultedKeys) {
    const Json j = parseJson(R"({"name": "Work", "size": 48, "gone": null})");
    const JsonReader reader(j);
    EXPECT_EQ(reader.required<std::string>("name"), "Work");
    EXPECT_EQ(reader.optional<int>("size"), 48);
    EXPECT_EQ(reader.optional<int>("gone"), std::nullopt); // null reads as absent
    EXPECT_EQ(reader.optional<int>("missing"), std::nullopt);
    EXPECT_EQ(reader.defaulted<int>("gone", 7), 7);
    EXPECT_EQ(reader.defaulted<double>("size", 1.5), 48.0);
    try {
        (void)reader.required<std::string>("gone");
        FAIL() << "a null required key must fail";
    } catch (const DecodingError& e) {
        // The message must name the key in quotes, so that a faulty record can be traced to its
        // field.
        EXPECT_NE(std::string(e.what()).find("\"gone\""), std::string::npos);
    }
}

TEST(Json, WrongTypesFailWithTheKeyInTheMessage) {
    struct Case {
        const char* json;
        std::function<void(const JsonReader&)> read;
    };
    // No kind of value is turned into another: booleans, numbers and strings stay apart. Numbers
    // must also fit the target type, so 300 fails for 8 bits and -1 for an unsigned type, and one
    // bad element fails the whole array.
    const std::vector<Case> cases = {
        {R"({"v": 1})", [](const JsonReader& r) { (void)r.required<bool>("v"); }},
        {R"({"v": "1"})", [](const JsonReader& r) { (void)r.required<int>("v"); }},
        {R"({"v": true})", [](const JsonReader& r) { (void)r.required<double>("v"); }},
        {R"({"v": 2.5})", [](const JsonReader& r) { (void)r.required<int>("v"); }},
        {R"({"v": 300})", [](const JsonReader& r) { (void)r.required<std::uint8_t>("v"); }},
        {R"({"v": -1})", [](const JsonReader& r) { (void)r.required<std::uint32_t>("v"); }},
        {R"({"v": 1e30})", [](const JsonReader& r) { (void)r.required<std::int64_t>("v"); }},
        {R"({"v": [1, "x"]})", [](const JsonReader& r) { (void)r.required<std::vector<int>>("v"); }},
        {R"({"v": 1700000000})", [](const JsonReader& r) { (void)r.required<Date>("v"); }},
        {R"({"v": "2024-01-01T00:00:00.5Z"})", [](const JsonReader& r) { (void)r.required<Date>("v"); }},
        {R"({"v": "not-a-uuid"})", [](const JsonReader& r) { (void)r.required<Uuid>("v"); }},
        {R"({"v": "@@@="})", [](const JsonReader& r) { (void)r.required<Bytes>("v"); }},
    };
    for (const auto& c : cases) {
        const Json j = parseJson(c.json);
        try {
            c.read(JsonReader(j));
            ADD_FAILURE() << c.json << " decoded";
        } catch (const DecodingError& e) {
            // The search text has no closing quote after v, so a message whose path goes on past
            // the key, as for an element of the array, matches too.
            EXPECT_NE(std::string(e.what()).find("\"v"), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(decodeJson<int>(parseJson("72.0")), 72); // a whole number with a fraction part
    EXPECT_EQ(decodeJson<std::uint32_t>(parseJson("4294967295.0")), 4294967295u);
    // The minimum is spelled as a subtraction because 2147483648 on its own does not fit a 32-bit
    // int.
    EXPECT_EQ(decodeJson<std::int32_t>(parseJson("-2147483648.0")), -2147483647 - 1);
    // This is 2^63, one more than the largest int64_t. That largest value itself rounds to 2^63 as
    // a double, so a range test against the rounded limit must exclude the limit.
    EXPECT_THROW(decodeJson<std::int64_t>(parseJson("9223372036854775808.0")), DecodingError);
}

TEST(Json, TheParsedDocumentDecodesAsATreeOfTheSameText) {
    // Decoders read a file's parsed document in place; a tree is what encoders build. Both give the
    // same value or the same message.
    using Decode = std::function<std::string(const JsonValue&)>;
    // Returns either the decoded value as text or the error message with a prefix, so one string
    // comparison covers success and failure alike.
    const auto decoded = [](const Decode& decode, const std::string& text, bool fromDocument) {
        try {
            if (fromDocument) {
                // The document stays alive until decode has returned its string, which no longer
                // depends on it.
                const JsonDocument document(text);
                return decode(document.root());
            }
            const Json tree = parseJson(text);
            return decode(tree);
        } catch (const DecodingError& e) {
            return std::string("error: ") + e.what();
        }
    };
    // The map sorts by key, so the text is the same whatever order the object had. Values above
    // 127, such as 300 and 1000, do not fit std::int8_t and give an error.
    const auto map = [](const JsonValue& v) {
        std::string out;
        for (const auto& [key, value] : decodeJson<std::map<std::string, std::int8_t>>(v)) {
            out += key + "=" + std::to_string(value) + " ";
        }
        return out;
    };
    // Joins a defaulted, a tested and a required key in one line, so a difference in how null or a
    // repeated key is treated shows in the text.
    const auto reader = [](const JsonValue& v) {
        const JsonReader r(v);
        return std::to_string(r.defaulted<int>("a", -1)) + " " + std::to_string(r.has("n")) + " " +
               std::to_string(r.required<std::uint64_t>("u"));
    };
    // Gives the path kept with the payload, which later error messages build on, rather than the
    // payload itself.
    const auto payload = [](const JsonValue& v) {
        const auto found = decodePayloadCase(v, "kind", {"app", "file"});
        return JsonReader(found.payload, found.path).path();
    };
    // Reads the same array as doubles and as integers; 2.5 passes the first and fails the second.
    const auto numbers = [](const JsonValue& v) {
        std::string out;
        for (const double d : decodeJson<std::vector<double>>(v)) {
            out += std::to_string(d) + " ";
        }
        return out + std::to_string(decodeJson<std::vector<std::int64_t>>(v).size());
    };
    const std::vector<std::pair<Decode, std::string>> cases = {
        {map, R"({"b": 1, "a": 2, "b": 3})"}, // the last of a repeated key
        {map, R"({"b": 1000, "a": 300})"},    // the first failure in key order
        {map, R"({"a": "x", "a": 1})"},       // a value that a later one replaces
        {map, R"([1])"},
        {reader, R"({"a": null, "n": null, "u": 18446744073709551615})"},
        {reader, R"({"a": 1, "u": -0})"},
        {reader, R"({"a": 1, "a": null, "u": 0})"},
        {reader, R"({"u": 1e400})"},
        {reader, R"({"u": 18446744073709551616})"}, // past 64 bits: read as a double
        {reader, R"({"u": -1})"},
        {payload, R"({"app": {}, "app": null})"},
        {payload, R"({"app": {}, "file": null})"},
        {numbers, R"([72.0, -9223372036854775808, 0])"},
        {numbers, R"([1, 2.5])"},
    };
    // Only agreement between the two routes is checked here, so a case may end in a value or in an
    // error.
    for (const auto& [decode, text] : cases) {
        EXPECT_EQ(decoded(decode, text, true), decoded(decode, text, false)) << text;
    }
}

// The match is case-sensitive, and a number is refused rather than taken as an index.
TEST(Json, RawEnumerationsMatchExactly) {
    EXPECT_EQ(decodeRawEnum(Json("top"), "edge", edgeRaw, "Edge"), Edge::top);
    EXPECT_THROW(decodeRawEnum(Json("Top"), "edge", edgeRaw, "Edge"), DecodingError);
    EXPECT_THROW(decodeRawEnum(Json(1), "edge", edgeRaw, "Edge"), DecodingError);
    EXPECT_EQ(rawValueOf(Edge::bottom, edgeRaw), "bottom");
}

// Only the listed names are counted, so "extra" does no harm beside "app". Two listed names, an
// unlisted one alone, or an empty object all fail with the same message.
TEST(Json, PayloadEnumerationsNeedExactlyOneCaseKey) {
    const Json json = parseJson(R"({"app": {"_0": 1}, "extra": 2})");
    const auto one = decodePayloadCase(json, "kind", {"app", "file"});
    EXPECT_EQ(one.name, "app");
    EXPECT_EQ(JsonReader(one.payload).required<int>("_0"), 1);
    for (const char* text : {R"({"app": {}, "file": {}})", R"({"other": {}})", "{}"}) {
        try {
            decodePayloadCase(parseJson(text), "kind", {"app", "file"});
            ADD_FAILURE() << text;
        } catch (const DecodingError& e) {
            EXPECT_STREQ(e.what(), "Invalid number of keys found, expected one.");
        }
    }
}

// Keys come out sorted whatever order they were set in, with a space on both sides of the colon. A
// slash is escaped, an empty object stays on one line, a whole double loses its fraction, and
// binary data becomes Base64: the bytes 1, 2, 3 give AQID.
TEST(JsonWriter, PrettyFormMatchesRecordFiles) {
    Json j = Json::object();
    j["zeta"] = 72.0;
    j["alpha"] = "a/b";
    j["mid"] = Json{{"y", true}, {"x", Json::array({1, 0.5})}};
    j["empty"] = Json::object();
    j["data"] = Json::binary({1, 2, 3});
    EXPECT_EQ(writeJsonPretty(j), "{\n"
                                  "  \"alpha\" : \"a\\/b\",\n"
                                  "  \"data\" : \"AQID\",\n"
                                  "  \"empty\" : {},\n"
                                  "  \"mid\" : {\n"
                                  "    \"x\" : [\n"
                                  "      1,\n"
                                  "      0.5\n"
                                  "    ],\n"
                                  "    \"y\" : true\n"
                                  "  },\n"
                                  "  \"zeta\" : 72\n"
                                  "}");
    EXPECT_EQ(writeJsonCompact(Json{{"b", 1}, {"a", "x\"\n\x01"}}), R"({"a":"x\"\n\u0001","b":1})");
}

TEST(JsonWriter, NumbersRoundTripInShortestForm) {
    for (double v : {0.1, 1.0 / 3.0, 1e-7, 123456789.125, -0.0, 1e300, 5e-324}) {
        const std::string text = writeJsonCompact(Json(v));
        // The comparison is by value, so -0.0 passes although its sign is lost in the text: 0 and
        // -0.0 compare equal.
        EXPECT_EQ(parseJson(text).get<double>(), v) << text;
    }
    EXPECT_EQ(writeJsonCompact(Json(0.1)), "0.1");
    EXPECT_EQ(writeJsonCompact(Json(std::int64_t{-5})), "-5");
    // "-0" reads back as the integer 0 and would be written as "0" at the next save.
    EXPECT_EQ(writeJsonCompact(Json(-0.0)), "0");
}

// Records are written and read under the user's locale; a comma as decimal separator changes
// neither form's text nor what it reads back as.
TEST(JsonWriter, BothFormsReadBackWholeWhereTheDecimalSeparatorIsAComma) {
    const korvane::testing::CommaDecimalLocale locale;
    // Stops the test if the locale is not in force, since under a decimal point it would prove
    // nothing.
    ASSERT_TRUE(locale.active()) << "localedef could not make de_DE.UTF-8; see " << locale.log();
    const Json record{
        {"opacity", 0.78}, {"frame", Json{{"x", -12.5}, {"width", 400.25}}}, {"scale", 6.02e23}};
    EXPECT_EQ(writeJsonCompact(record),
              R"({"frame":{"width":400.25,"x":-12.5},"opacity":0.78,"scale":6.02e+23})");
    for (const std::string& text : {writeJsonCompact(record), writeJsonPretty(record)}) {
        // Compares the whole record, so a number cut off at its decimal point, 0.78 read as 0,
        // would show.
        EXPECT_EQ(parseJson(text), record) << text;
    }
}

// JSON has no notation for NaN or infinity, so the writer throws, whether the number is nested or
// the whole document.
TEST(JsonWriter, NonFiniteNumbersAreRefused) {
    EXPECT_THROW(writeJsonPretty(Json{{"x", std::numeric_limits<double>::quiet_NaN()}}), EncodingError);
    EXPECT_THROW(writeJsonCompact(Json(std::numeric_limits<double>::infinity())), EncodingError);
}

// An unset optional leaves its key out instead of writing null, which suits a reader that treats
// both as absent. A Date is written as UTC text in whole seconds, so Date(0) gives the start of
// 1970.
TEST(Json, BuilderWritesOptionalsOnlyWhenSet) {
    const Json j = JsonObjectBuilder()
                       .set("a", 1)
                       .set("b", std::optional<std::string>{})
                       .set("c", std::optional<std::string>{"x"})
                       .set("when", Date(0))
                       .build();
    EXPECT_EQ(writeJsonCompact(j), R"({"a":1,"c":"x","when":"1970-01-01T00:00:00Z"})");
}
