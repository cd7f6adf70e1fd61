/*
 * Stateless helpers for UTF-8 text that can be called in any order. Hex digits, prefix cuts and
 * ASCII lowercasing work on single bytes, while validation, trimming and caseless comparison rely
 * on ICU, the last two by converting to UTF-16 first.
 */
#include "Foundation/Text.hpp"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace korvane {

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

std::string_view utf8Prefix(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return text;
    }
    // Back over the continuation bytes of the sequence the cut would split: at most three.
    std::size_t end = maxBytes;
    // text[end] is the first byte left out, in range because the text is longer than maxBytes.
    // Cutting "aé" (61 C3 A9) at 2 finds A9, steps back to C3 and keeps "a".
    for (int step = 0; step < 3 && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0U) == 0x80U;
         ++step) {
        --end;
    }
    if ((static_cast<unsigned char>(text[end]) & 0xC0U) == 0x80U) {
        end = maxBytes; // no sequence to keep whole: the text is not UTF-8 there
    }
    return text.substr(0, end);
}

bool isValidUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int64_t>(text.size());
    for (std::int64_t at = 0; at < length;) {
        UChar32 c = 0;
        // U8_NEXT moves `at` past the sequence it reads, so the loop has no increment, and sets c
        // negative when the sequence is ill-formed.
        U8_NEXT(bytes, at, length, c);
        if (c < 0) {
            return false;
        }
    }
    return true;
}

std::string asciiLowercased(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Bytes of multi-byte sequences lie outside A to Z, so accented letters keep their case.
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

std::string trimmingWhitespaceAndNewlines(std::string_view text) {
    const icu::UnicodeString wide =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    std::int32_t start = 0;
    std::int32_t end = wide.length();
    while (start < end && u_isUWhiteSpace(wide.char32At(start))) {
        start = wide.moveIndex32(start, 1);
    }
    // `end` is exclusive, so the character before it is tested; all-whitespace text leaves end
    // equal to start and gives an empty string.
    while (end > start) {
        const std::int32_t previous = wide.moveIndex32(end, -1);
        if (!u_isUWhiteSpace(wide.char32At(previous))) {
            break;
        }
        end = previous;
    }
    std::string out;
    wide.tempSubStringBetween(start, end).toUTF8String(out);
    return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    const auto wide = [](std::string_view text) {
        return icu::UnicodeString::fromUTF8(
            icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    };
    // Full case folding ignores locale and can change length: "ß" equals "ss".
    return wide(a).caseCompare(wide(b), U_FOLD_CASE_DEFAULT) == 0;
}

} // namespace korvane
