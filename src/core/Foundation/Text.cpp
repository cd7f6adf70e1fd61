#include "Foundation/Text.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace korvane {
namespace {

// White space and line breaks beyond ASCII: next line, no-break space, ogham space, the
// typographic spaces, line and paragraph separators, narrow no-break, mathematical and
// ideographic spaces.
constexpr std::array<char32_t, 17> unicodeSpaces{0x85,   0xA0,   0x1680, 0x2000, 0x2001, 0x2002,
                                                 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
                                                 0x2009, 0x200A, 0x2028, 0x2029, 0x202F};
constexpr std::array<char32_t, 2> moreUnicodeSpaces{0x205F, 0x3000};

bool isSpace(char32_t c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0D) ||
           std::find(unicodeSpaces.begin(), unicodeSpaces.end(), c) != unicodeSpaces.end() ||
           std::find(moreUnicodeSpaces.begin(), moreUnicodeSpaces.end(), c) != moreUnicodeSpaces.end();
}

// The code point of the ASCII character or well-formed two- or three-byte sequence at `text`,
// with its length.
std::pair<char32_t, std::size_t> decode(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    if (text.size() >= 2 && (byte(0) & 0xE0) == 0xC0 && (byte(1) & 0xC0) == 0x80) {
        return {static_cast<char32_t>(((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F)), 2};
    }
    if (text.size() >= 3 && (byte(0) & 0xF0) == 0xE0 && (byte(1) & 0xC0) == 0x80 &&
        (byte(2) & 0xC0) == 0x80) {
        return {static_cast<char32_t>(((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F)),
                3};
    }
    // A byte of no well-formed sequence stands for no character: it is never space.
    return {byte(0) < 0x80 ? static_cast<char32_t>(byte(0)) : char32_t{0xFFFD}, 1};
}

// The length of the space at the start of `text`; 0 when it starts with anything else.
std::size_t leadingSpace(std::string_view text) {
    const auto [c, length] = decode(text);
    return isSpace(c) ? length : 0;
}

// The length of the space at the end of `text`; 0 when it ends with anything else.
std::size_t trailingSpace(std::string_view text) {
    for (std::size_t length = 1; length <= std::min<std::size_t>(3, text.size()); ++length) {
        const std::string_view tail = text.substr(text.size() - length);
        if (decode(tail).second == length && isSpace(decode(tail).first)) {
            return length;
        }
    }
    return 0;
}

} // namespace

std::optional<unsigned> hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return static_cast<unsigned>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<unsigned>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<unsigned>(c - 'A' + 10);
    }
    return std::nullopt;
}

std::string asciiLowercased(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

std::string trimmingWhitespaceAndNewlines(std::string_view text) {
    while (!text.empty()) {
        const std::size_t length = leadingSpace(text);
        if (length == 0) {
            break;
        }
        text.remove_prefix(length);
    }
    while (!text.empty()) {
        const std::size_t length = trailingSpace(text);
        if (length == 0) {
            break;
        }
        text.remove_suffix(length);
    }
    return std::string(text);
}

} // namespace korvane
