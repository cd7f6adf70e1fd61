/*
 * Cuts a URL's stored text into parts on every call and glues them back for edits, so nothing is
 * cached. Most accessors start from split(); the editing methods change the path of its result and
 * hand it to join(), which leaves the other parts as written. Paths stay percent-encoded inside
 * the parts and are decoded only on the way out.
 */
#include "Foundation/Url.hpp"

#include "Foundation/Text.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

namespace korvane {
namespace {

// The cast matters: isalnum is undefined for negative values, which a plain char holds for bytes
// from 0x80 up.
bool isSchemeChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// "/" counts as safe, so a whole path can be encoded at once. "%", "?" and "#" do not, so a file
// name holding them cannot be taken for an escape, a query or a fragment.
bool isPathSafe(unsigned char c) {
    return std::isalnum(c) ||
           std::string_view("-._~/!$&'()*+,;=:@").find(static_cast<char>(c)) != std::string_view::npos;
}

// Keeps empty pieces: "/a/" gives "", "a" and "", and an empty path gives one empty string.
std::vector<std::string> segments(std::string_view path) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
        out.emplace_back(path.substr(start, end - start));
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    return out;
}

} // namespace

std::string percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A "%" without two hexadecimal digits after it is copied as it is. Output is not scanned
        // again, so "%2541" becomes "%41", not "A".
        if (text[i] == '%' && i + 2 < text.size()) {
            const auto high = hexDigitValue(text[i + 1]);
            const auto low = hexDigitValue(text[i + 2]);
            if (high && low) {
                out.push_back(static_cast<char>(*high * 16 + *low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::string percentEncodePath(std::string_view path) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        if (isPathSafe(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 0x0F]);
        }
    }
    return out;
}

namespace {

// Where the scheme's colon is; npos for text without a scheme (a relative reference).
std::size_t schemeEnd(std::string_view text) {
    // Only the first colon counts, and everything before it must be a scheme character: "a/b:c"
    // has no scheme because of the slash.
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0])) ||
        !std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon), isSchemeChar)) {
        return std::string_view::npos;
    }
    return colon;
}

// Compared as unsigned, so the bytes of non-ASCII UTF-8 text pass.
bool hasRefusedCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; });
}

} // namespace

std::optional<Url> Url::parse(std::string_view text) {
    if (schemeEnd(text) == std::string_view::npos || hasRefusedCharacter(text)) {
        return std::nullopt;
    }
    return Url(std::string(text));
}

std::optional<Url> Url::parseReference(std::string_view text) {
    if (text.empty() || hasRefusedCharacter(text)) {
        return std::nullopt;
    }
    return Url(std::string(text));
}

Url Url::fileUrl(const std::filesystem::path& path, bool isDirectory) {
    std::string text = path.lexically_normal().generic_string();
    // A relative path is resolved against the current directory, then normalized again.
    if (text.empty() || text.front() != '/') {
        text = std::filesystem::absolute(path).lexically_normal().generic_string();
    }
    if (isDirectory && text.back() != '/') {
        text.push_back('/');
    }
    return Url("file://" + percentEncodePath(text));
}

Url::Parts Url::split() const {
    Parts parts;
    const std::size_t colon = schemeEnd(text_);
    std::string_view rest = text_;
    if (colon != std::string_view::npos) {
        parts.scheme = text_.substr(0, colon);
        rest.remove_prefix(colon + 1);
    }
    // The fragment is cut before the query because a "?" after the "#" belongs to the fragment:
    // "p#a?b" has no query.
    if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
        parts.fragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    if (const auto question = rest.find('?'); question != std::string_view::npos) {
        parts.query = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        parts.authority = std::string(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    parts.path = std::string(rest);
    return parts;
}

// The optional parts are tested for presence, not for content, so a bare trailing "?" or "#"
// survives a split and join.
Url Url::join(const Parts& parts) {
    std::string text = parts.scheme.empty() ? std::string() : parts.scheme + ":";
    if (parts.authority) {
        text += "//" + *parts.authority;
    }
    text += parts.path;
    if (parts.query) {
        text += "?" + *parts.query;
    }
    if (parts.fragment) {
        text += "#" + *parts.fragment;
    }
    return Url(std::move(text));
}

std::string Url::scheme() const {
    return asciiLowercased(split().scheme);
}

std::string Url::host() const {
    const auto authority = split().authority;
    if (!authority) {
        return {};
    }
    std::string_view host = *authority;
    if (const auto at = host.rfind('@'); at != std::string_view::npos) {
        host.remove_prefix(at + 1);
    }
    if (!host.starts_with('[')) {
        if (const auto portColon = host.rfind(':'); portColon != std::string_view::npos) {
            host = host.substr(0, portColon);
        }
    }
    return percentDecode(host);
}

std::string Url::path() const {
    return percentDecode(split().path);
}

std::string Url::query() const {
    return split().query.value_or("");
}

bool Url::hasDirectoryPath() const {
    const std::string p = split().path;
    return !p.empty() && p.back() == '/';
}

std::string Url::lastPathComponent() const {
    const std::string p = path();
    if (p.empty()) {
        return {};
    }
    std::string_view view = p;
    // Stops at one character so that the root path keeps its slash; "/a/b/" becomes "/a/b" and
    // yields "b".
    while (view.size() > 1 && view.back() == '/') {
        view.remove_suffix(1);
    }
    if (view == "/") {
        return "/";
    }
    const std::size_t slash = view.rfind('/');
    return std::string(slash == std::string_view::npos ? view : view.substr(slash + 1));
}

std::string Url::pathExtension() const {
    const std::string last = lastPathComponent();
    const std::size_t dot = last.rfind('.');
    // A leading dot marks no extension, nor does a final one: ".profile" and "a." give "",
    // "a.tar.gz" gives "gz".
    if (dot == std::string::npos || dot == 0 || dot + 1 == last.size()) {
        return {};
    }
    return last.substr(dot + 1);
}

Url Url::standardized() const {
    Parts parts = split();
    if (parts.path.empty()) {
        return *this;
    }
    const bool absolute = parts.path.front() == '/';
    // Noted before the segments are filtered, since a final "." or ".." names a directory:
    // "/a/b/.." becomes "/a/".
    const bool trailing =
        parts.path.back() == '/' || parts.path.ends_with("/.") || parts.path.ends_with("/..");
    std::vector<std::string> kept;
    for (auto& segment : segments(parts.path)) {
        // Dropping empty segments also folds repeated slashes into one.
        if (segment.empty() || segment == ".") {
            continue;
        }
        if (segment == "..") {
            // ".." removes the last kept name. With none left, an absolute path drops it, as
            // nothing lies above the root, while a relative one keeps it: "a/../../b" becomes
            // "../b".
            if (!kept.empty() && kept.back() != "..") {
                kept.pop_back();
            } else if (!absolute) {
                kept.push_back(segment);
            }
            continue;
        }
        kept.push_back(std::move(segment));
    }
    std::string path = absolute ? "/" : "";
    for (std::size_t i = 0; i < kept.size(); ++i) {
        path += kept[i];
        if (i + 1 < kept.size()) {
            path += "/";
        }
    }
    if (trailing && !kept.empty()) {
        path += "/";
    }
    parts.path = path;
    return join(parts);
}

Url Url::appendingPathComponent(std::string_view component, bool isDirectory) const {
    Parts parts = split();
    if (parts.path.empty() || parts.path.back() != '/') {
        parts.path += "/";
    }
    // The component is taken as plain text, so a "%20" already in it becomes "%2520". Its slashes
    // stay separators, so "a/b" adds two levels.
    parts.path += percentEncodePath(component);
    if (isDirectory && parts.path.back() != '/') {
        parts.path += "/";
    }
    return join(parts);
}

Url Url::deletingLastPathComponent() const {
    Parts parts = split();
    std::string_view view = parts.path;
    while (view.size() > 1 && view.back() == '/') {
        view.remove_suffix(1);
    }
    const std::size_t slash = view.rfind('/');
    // Keeps the slash before the removed name: "/a/b/" becomes "/a/", and "b" becomes "". The new
    // string is built before the assignment because view points into parts.path.
    parts.path = slash == std::string_view::npos ? std::string() : std::string(view.substr(0, slash + 1));
    return join(parts);
}

} // namespace korvane
