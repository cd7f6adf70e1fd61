#include "Foundation/XmlPropertyListScreen.hpp"

#include "Foundation/PropertyListScreen.hpp"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace korvane {
namespace {

// Stands in for the "&" of a reference libplist would refuse: never part of UTF-8 text, and no
// markup to libplist, which keeps it in the text as it is.
constexpr char refusedReferenceMark = '\xFF';

// Stands in for a number libplist would read as another: an integer past the signed 64-bit range,
// which it reads and the reader leaves out as unreadable.
constexpr std::string_view unreadableNumberMark = "<integer>18446744073709551615</integer>";

bool isXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isXmlSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isXmlSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::size_t digitsAt(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
        ++end;
    }
    return end - at;
}

// An optional sign and decimal digits within the signed 64-bit range, as the integer's own text
// (libplist reads "0777" as octal, "0x10" as hexadecimal and "12abc" as 12, and wraps what is
// past 64 bits).
std::optional<std::string> canonicalInteger(std::string_view text) {
    text = trimmed(text);
    // A plus sign is the one thing from_chars does not take; a sign after it is not a number.
    if (text.starts_with('+') && !text.substr(1).starts_with('-')) {
        text.remove_prefix(1);
    }
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    if (const auto [at, error] = std::from_chars(text.data(), end, value);
        error != std::errc() || at != end) {
        return std::nullopt;
    }
    return std::to_string(value);
}

// A decimal number: digits with an optional fraction and exponent, as libplist's atof reads it
// (it reads "abc" as 0 and "0x10" as 16).
bool isDecimalReal(std::string_view text) {
    text = trimmed(text);
    std::size_t at = !text.empty() && (text.front() == '-' || text.front() == '+') ? 1 : 0;
    std::size_t digits = digitsAt(text, at);
    at += digits;
    if (at < text.size() && text[at] == '.') {
        const std::size_t fraction = digitsAt(text, at + 1);
        digits += fraction;
        at += 1 + fraction;
    }
    if (digits == 0) {
        return false;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        at += at < text.size() && (text[at] == '-' || text[at] == '+') ? 1 : 0;
        const std::size_t exponent = digitsAt(text, at);
        if (exponent == 0) {
            return false;
        }
        at += exponent;
    }
    return at == text.size();
}

// The walk mirrors libplist's parser step by step, so that where it sees a tag this walk sees the
// same one. Wherever libplist would give up on the list, so does the walk: the list is damaged
// either way, and stopping early there could only ever count too little nesting.
class XmlWalk {
public:
    explicit XmlWalk(std::string text) : text_(std::move(text)) {}

    std::optional<std::string> run() && {
        if (text_.find('\0') != std::string::npos) {
            return std::nullopt; // no XML document holds a NUL character
        }
        if (!walkElements()) {
            return std::nullopt;
        }
        // Backwards, so that each edit leaves the places of those before it as they were.
        for (auto edit = edits_.rbegin(); edit != edits_.rend(); ++edit) {
            text_.replace(edit->at, edit->length, edit->replacement);
        }
        return std::move(text_);
    }

private:
    static constexpr std::size_t none = std::string::npos;

    std::size_t skipSpace(std::size_t at) const {
        while (at < text_.size() && isXmlSpace(text_[at])) {
            ++at;
        }
        return at;
    }

    // Where `marker` starts from `at` on, stepping over quoted runs when asked; none when it is
    // not there or a quote is not closed.
    std::size_t find(std::size_t at, std::string_view marker, bool skipQuotes) const {
        const std::size_t size = text_.size();
        while (at + marker.size() < size) {
            if (text_.compare(at, marker.size(), marker) == 0) {
                break;
            }
            if (skipQuotes && text_[at] == '"') {
                at = text_.find('"', at + 1);
                if (at == none) {
                    return none;
                }
            }
            ++at;
        }
        if (at + marker.size() > size || text_.compare(at, marker.size(), marker) != 0) {
            return none;
        }
        return at;
    }

    // The first of `stops` from `at` on, stepping over quoted runs when asked; the end of the text
    // when there is none.
    std::size_t findAny(std::size_t at, std::string_view stops, bool skipQuotes) const {
        while (at < text_.size()) {
            if (skipQuotes && text_[at] == '"') {
                at = text_.find('"', at + 1);
                if (at == none) {
                    return text_.size();
                }
            }
            if (stops.find(text_[at]) != std::string_view::npos) {
                return at;
            }
            ++at;
        }
        return text_.size();
    }

    // The document's elements; false where libplist would refuse the list or the walk finds it
    // nested too deep.
    bool walkElements() {
        std::size_t at = 0;
        while (at < text_.size()) {
            at = skipSpace(at);
            if (at >= text_.size()) {
                break;
            }
            if (text_[at] != '<' || ++at >= text_.size()) {
                return false;
            }
            if (text_[at] == '?') {
                const std::size_t end = find(at, "?>", true);
                if (end == none) {
                    return false;
                }
                at = end + 2;
            } else if (text_[at] == '!') {
                at = skipDeclaration(at);
                if (at == none) {
                    return false;
                }
            } else {
                const auto next = walkTag(at);
                if (!next) {
                    return false;
                }
                if (*next == none) {
                    return true; // libplist stops reading here and ignores what follows
                }
                at = *next;
            }
        }
        return true;
    }

    // A comment or a document type, from the "!"; where the walk goes on, or none.
    std::size_t skipDeclaration(std::size_t at) const {
        if (text_.size() - at > 3 && text_.compare(at, 3, "!--") == 0) {
            const std::size_t end = find(at + 3, "-->", false);
            return end == none ? none : end + 3;
        }
        if (text_.size() - at <= 8 || text_.compare(at, 8, "!DOCTYPE") != 0) {
            return none;
        }
        at += 8;
        while (at < text_.size()) {
            at = findAny(at, " \t\r\n[>", true);
            if (at >= text_.size()) {
                return none;
            }
            if (text_[at] == '[') {
                const std::size_t end = find(at, "]>", true);
                return end == none ? none : end + 2;
            }
            if (text_[at] == '>') {
                return at + 1;
            }
            at = skipSpace(at);
        }
        return at;
    }

    // One tag, from just after its "<", with the text of a value element up to its closing tag.
    // Where the walk goes on; none where libplist stops reading without fault; nullopt where it
    // refuses the list.
    std::optional<std::size_t> walkTag(std::size_t at) {
        const std::size_t start = at;
        at = findAny(at, " \r\n\t<>", false);
        if (at >= text_.size()) {
            return std::nullopt;
        }
        std::string_view tag = std::string_view(text_).substr(start, at - start);
        if (text_[at] != '>') {
            at = findAny(at, "<>", true);
        }
        if (at >= text_.size() || text_[at] != '>') {
            return std::nullopt;
        }
        const bool empty = text_[at - 1] == '/';
        if (empty && at - start - 1 < tag.size()) {
            tag = tag.substr(0, at - start - 1);
        }
        ++at;

        if (tag == "plist") {
            hasContent_ = false;
            if (path_.empty() && hasRoot_) {
                return none; // a second list after the first
            }
            if (empty) {
                return std::nullopt;
            }
            path_.push_back({.name = "plist"});
            return at;
        }
        if (tag == "/plist") {
            if (!hasContent_ || path_.empty() || path_.back().name != "plist") {
                return std::nullopt;
            }
            path_.pop_back();
            return at;
        }
        hasContent_ = true;
        if (tag.starts_with('/')) {
            if (path_.empty() || path_.back().name != tag.substr(1)) {
                return std::nullopt;
            }
            path_.pop_back();
            return --depth_ == 0 ? none : at; // the top element is closed
        }
        if (!spend({.bytes = propertyListNodeCost, .values = 1, .textBytes = 0})) {
            return std::nullopt;
        }
        if (tag == "key" && !path_.empty() && path_.back().name == "dict" &&
            ++path_.back().entries > maxPropertyListDictionaryEntries) {
            return std::nullopt;
        }
        if (tag == "dict" || tag == "array") {
            if (!hasRoot_) {
                hasRoot_ = true;
                depth_ = 1; // even an empty top element takes in what follows
            } else if (depth_ + 1 > maxPropertyListDepth) {
                return std::nullopt; // an empty container is a level too, as in a binary list
            } else if (!empty) {
                ++depth_;
            }
            if (!empty) {
                path_.push_back({.name = tag});
            }
            return at;
        }
        const bool unescaped = tag == "string" || tag == "key";
        if (!unescaped && tag != "integer" && tag != "real" && tag != "true" && tag != "false" &&
            tag != "data" && tag != "date") {
            return std::nullopt;
        }
        const bool number = tag == "integer" || tag == "real";
        std::string content;
        if (!empty) {
            const std::size_t textStart = at;
            at = walkText(at, tag, unescaped, number ? &content : nullptr);
            const std::uint64_t length = at - textStart;
            if (at == none || !spend({.bytes = length, .values = 0, .textBytes = unescaped ? length : 0})) {
                return std::nullopt;
            }
        }
        if (number) {
            checkNumber(tag == "integer", start - 1, at, empty ? std::nullopt : std::optional(content));
        }
        if (!hasRoot_) {
            return none; // a single value is the whole list
        }
        return at;
    }

    // A value's text up to and past its closing tag, with comments and CDATA sections inside it;
    // none where libplist would refuse it.
    // The text libplist reads for a number (its parts without the comments between them) goes to
    // `content` when there is one.
    std::size_t walkText(std::size_t at, std::string_view tag, bool unescaped, std::string* content) {
        while (true) {
            const std::size_t partStart = at;
            const std::size_t partEnd = text_.find('<', at);
            if (partEnd == none || partEnd + 1 >= text_.size()) {
                return none;
            }
            at = partEnd + 1;
            if (content != nullptr) {
                content->append(text_, partStart, partEnd - partStart);
            }
            if (unescaped && !checkReferences(partStart, partEnd)) {
                return none;
            }
            if (text_[at] == '/') {
                break;
            }
            if (text_[at] != '!' || ++at + 1 >= text_.size()) {
                return none;
            }
            // Each comment or CDATA section makes one more part of the text, which libplist keeps
            // in a list until it joins them.
            if (!spend({.bytes = propertyListNodeCost, .values = 0, .textBytes = 0})) {
                return none;
            }
            if (text_[at] == '-' && text_[at + 1] == '-') {
                const std::size_t end = find(at + 2, "-->", false);
                if (end == none) {
                    return none;
                }
                at = end + 3;
            } else if (text_[at] == '[' && ++at + 8 < text_.size() && text_.compare(at, 6, "CDATA[") == 0) {
                const std::size_t end = find(at + 6, "]]>", false); // CDATA holds no references
                if (end == none) {
                    return none;
                }
                if (content != nullptr) {
                    content->append(text_, at + 6, end - at - 6);
                }
                at = end + 3;
            } else {
                return none;
            }
        }
        ++at;
        if (at + tag.size() >= text_.size() || text_.compare(at, tag.size(), tag) != 0) {
            return none;
        }
        at = skipSpace(at + tag.size());
        if (at >= text_.size() || text_[at] != '>') {
            return none;
        }
        return at + 1;
    }

    // Counts what libplist will build against the bounds; false once past one.
    bool spend(const PropertyListCost& cost) { return cost_.add(cost); }

    // A number element from `begin` to `end`, with the text libplist reads for it (nullopt for an
    // empty element, which it reads as 0): one libplist would read as another number becomes one
    // it reads as it is, and one that is no number becomes unreadableNumberMark.
    void checkNumber(bool integer, std::size_t begin, std::size_t end,
                     const std::optional<std::string>& content) {
        std::string element;
        if (integer) {
            const auto canonical = content ? canonicalInteger(*content) : std::nullopt;
            if (canonical && *canonical == *content) {
                return;
            }
            element = canonical ? "<integer>" + *canonical + "</integer>" : std::string(unreadableNumberMark);
        } else {
            if (content && isDecimalReal(*content)) {
                return;
            }
            element = unreadableNumberMark;
        }
        edits_.push_back({.at = begin, .length = end - begin, .replacement = std::move(element)});
    }

    // Notes each "&" in [begin, end) that starts a reference libplist would refuse. Like libplist,
    // a reference runs to the next ";", and an "&" that ends the text is left alone. False once
    // decoding the references would move more than maxPropertyListReferenceWork bytes: libplist
    // moves the rest of the text down for each.
    bool checkReferences(std::size_t begin, std::size_t end) {
        std::size_t semicolon = begin;
        for (std::size_t at = begin; at + 1 < end; ++at) {
            if (text_[at] != '&') {
                continue;
            }
            if (semicolon <= at) {
                semicolon = text_.find(';', at);
            }
            if (semicolon >= end) {
                refuse(at);
                continue;
            }
            if (!isReadableReference(std::string_view(text_).substr(at + 1, semicolon - at - 1))) {
                refuse(at); // the text after it stays as it is, and libplist reads on
                continue;
            }
            referenceWork_ += end - semicolon;
            if (referenceWork_ > maxPropertyListReferenceWork) {
                return false;
            }
            at = semicolon;
        }
        return true;
    }

    void refuse(std::size_t at) {
        edits_.push_back({.at = at, .length = 1, .replacement = std::string(1, refusedReferenceMark)});
    }

    // The references libplist reads: the five named ones (by their first letters, as it compares
    // them), and a number of at most seven characters naming a character from U+0001 to U+10FFFF.
    static bool isReadableReference(std::string_view name) {
        for (const std::string_view known : {"amp", "apos", "quot", "lt", "gt"}) {
            if (name.starts_with(known)) {
                return true;
            }
        }
        if (!name.starts_with('#') || name.size() > 8) {
            return false;
        }
        const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
        if (name.size() < (hex ? 3u : 2u)) {
            return false;
        }
        const std::string digits(name.substr(hex ? 2 : 1));
        char* parsedEnd = nullptr;
        const unsigned long long value = std::strtoull(digits.c_str(), &parsedEnd, hex ? 16 : 10);
        return value != 0 && value <= 0x10FFFF && parsedEnd == digits.c_str() + digits.size();
    }

    struct Edit {
        std::size_t at;
        std::size_t length;
        std::string replacement;
    };
    struct OpenElement {
        std::string_view name;
        // The keys of a dictionary so far.
        std::uint64_t entries = 0;
    };

    std::string text_;
    // Changes to the text before libplist sees it, in the order of the text.
    std::vector<Edit> edits_;
    // The open elements, as libplist matches closing tags against them.
    std::vector<OpenElement> path_;
    // The nesting of the element that takes in the next value: the top element is 1.
    int depth_ = 0;
    PropertyListCost cost_;
    std::uint64_t referenceWork_ = 0;
    bool hasRoot_ = false;
    bool hasContent_ = false;
};

} // namespace

std::optional<std::string> screenXmlPropertyList(std::string text) {
    return XmlWalk(std::move(text)).run();
}

} // namespace korvane
