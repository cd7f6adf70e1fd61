/*
 * Turns a Json tree into text in one recursive pass that appends to a single string. Each public
 * function makes its own Writer, starts it at depth 0 and moves the finished text out, so calls
 * share no state. Writer::write picks the form by the value's type and hands containers to
 * writeArray and writeObject, which call write again one level deeper. An EncodingError thrown at
 * any depth leaves through the public function, and the partial text is lost with the Writer.
 */
#include "Foundation/JsonWriter.hpp"

#include <charconv>
#include <cmath>

namespace korvane {
namespace {

// Escapes byte by byte and does not check the encoding: bytes from 0x80 up pass through unchanged,
// so UTF-8 text stays readable in the output.
void writeString(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out.push_back('"');
    for (const char ch : text) {
        // Plain char may be signed, in which case a UTF-8 byte such as 0xC3 would be negative and
        // pass the test below 0x20.
        const auto c = static_cast<unsigned char>(ch);
        switch (ch) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '/':
            out += "\\/";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out.push_back(hex[c >> 4]);
                out.push_back(hex[c & 0x0F]);
            } else {
                out.push_back(ch);
            }
        }
    }
    out.push_back('"');
}

void writeDouble(std::string& out, double value) {
    if (!std::isfinite(value)) {
        throw EncodingError("Unable to encode " + std::to_string(value) + " directly in JSON.");
    }
    // A zero's sign means nothing in a record, and "-0" would read back as the integer 0, so a
    // record would change text between two saves.
    if (value == 0) {
        value = 0;
    }
    char buffer[64];
    // Without a precision argument, to_chars gives the shortest text that reads back to the same
    // double, whatever the locale: 72.0 becomes 72. It adds no terminating zero, so the append
    // must stop at result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

class Writer {
public:
    explicit Writer(bool pretty) : pretty_(pretty) {}

    // The depth serves indentation only; it sets no limit on nesting, and each level of the tree
    // takes further stack frames.
    void write(const Json& value, int depth) {
        switch (value.type()) {
        case Json::value_t::null:
            out += "null";
            break;
        case Json::value_t::boolean:
            out += value.get<bool>() ? "true" : "false";
            break;
        case Json::value_t::number_integer:
            out += std::to_string(value.get<std::int64_t>());
            break;
        case Json::value_t::number_unsigned:
            out += std::to_string(value.get<std::uint64_t>());
            break;
        case Json::value_t::number_float:
            writeDouble(out, value.get<double>());
            break;
        case Json::value_t::string:
            writeString(out, value.get_ref<const std::string&>());
            break;
        case Json::value_t::binary:
            // Base64 text can contain a slash, so it goes through writeString and is escaped like
            // other strings.
            writeString(out, base64Encode(value.get_binary()));
            break;
        case Json::value_t::array:
            writeArray(value, depth);
            break;
        case Json::value_t::object:
            writeObject(value, depth);
            break;
        case Json::value_t::discarded:
            throw EncodingError("Unable to encode a discarded JSON value.");
        }
    }

    std::string out;

private:
    // Does nothing in compact form, which lets both forms share the container code. In pretty form
    // depth 2 gives a line break and four spaces.
    void newline(int depth) {
        if (pretty_) {
            out.push_back('\n');
            out.append(static_cast<std::size_t>(depth) * 2, ' ');
        }
    }

    void writeArray(const Json& value, int depth) {
        if (value.empty()) {
            out += "[]";
            return;
        }
        out.push_back('[');
        bool first = true;
        for (const auto& element : value) {
            if (!first) {
                out.push_back(',');
            }
            first = false;
            newline(depth + 1);
            write(element, depth + 1);
        }
        // The closing bracket returns to the container's own indentation, one level left of its
        // elements.
        newline(depth);
        out.push_back(']');
    }

    // nlohmann's object keeps its members in a std::map, so iteration is already in ascending
    // byte order of the keys at every level.
    void writeObject(const Json& value, int depth) {
        if (value.empty()) {
            out += "{}";
            return;
        }
        out.push_back('{');
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            if (!first) {
                out.push_back(',');
            }
            first = false;
            newline(depth + 1);
            writeString(out, key);
            out += pretty_ ? " : " : ":";
            write(member, depth + 1);
        }
        newline(depth);
        out.push_back('}');
    }

    bool pretty_;
};

} // namespace

std::string writeJsonPretty(const Json& value) {
    Writer writer(true);
    writer.write(value, 0);
    // The string is a member of a local, which a plain return would copy; the move hands over its
    // buffer.
    return std::move(writer.out);
}

std::string writeJsonCompact(const Json& value) {
    Writer writer(false);
    writer.write(value, 0);
    return std::move(writer.out);
}

} // namespace korvane
