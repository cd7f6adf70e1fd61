#include "Models/ZarvelRelease.hpp"

#include "Foundation/Json.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <uriparser/Uri.h>
#include <vector>

namespace korvane {
namespace {

// A parsed URI reference; freed with its owner.
class UriReference {
public:
    UriReference() = default;
    UriReference(const UriReference&) = delete;
    UriReference& operator=(const UriReference&) = delete;
    ~UriReference() { uriFreeUriMembersA(&uri_); }

    // The text must outlive the parsed reference, which points into it.
    bool parse(const std::string& text) {
        const char* errorPosition = nullptr;
        parsed_ = uriParseSingleUriA(&uri_, text.c_str(), &errorPosition) == URI_SUCCESS;
        return parsed_;
    }
    UriUriA* get() { return &uri_; }

    std::optional<std::string> text() const {
        int length = 0;
        if (uriToStringCharsRequiredA(&uri_, &length) != URI_SUCCESS) {
            return std::nullopt;
        }
        std::string out(static_cast<std::size_t>(length) + 1, '\0');
        if (uriToStringA(out.data(), &uri_, length + 1, nullptr) != URI_SUCCESS) {
            return std::nullopt;
        }
        out.resize(static_cast<std::size_t>(length));
        return out;
    }

private:
    UriUriA uri_{};
    bool parsed_ = false;
};

// The link a download may use: web addresses only. A file or custom-scheme link from the feed
// would open something on this machine instead of a download page.
std::optional<Url> webLink(const std::string& text) {
    auto url = Url::parse(text);
    if (url && (url->scheme() == "http" || url->scheme() == "https")) {
        return url;
    }
    return std::nullopt;
}

// RFC 3986 reference resolution; nullopt when either text is no URI reference.
std::optional<std::string> resolveReference(const std::string& reference, const std::string& base) {
    UriReference baseUri;
    UriReference relative;
    if (!baseUri.parse(base) || !relative.parse(reference)) {
        return std::nullopt;
    }
    UriReference absolute;
    if (uriAddBaseUriA(absolute.get(), relative.get(), baseUri.get()) != URI_SUCCESS) {
        return std::nullopt;
    }
    return absolute.text();
}

// The numeric pieces of a dotted version: empty pieces and pieces that are no signed 64-bit
// decimal number are dropped.
std::vector<std::int64_t> versionPieces(std::string_view version) {
    std::vector<std::int64_t> pieces;
    std::size_t start = 0;
    while (start <= version.size()) {
        const std::size_t dot = std::min(version.find('.', start), version.size());
        std::string_view piece = version.substr(start, dot - start);
        start = dot + 1;
        if (piece.starts_with('+')) {
            piece.remove_prefix(1);
            // "+-1" is no number.
            if (piece.starts_with('-')) {
                continue;
            }
        }
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        if (!piece.empty() && error == std::errc() && end == piece.data() + piece.size()) {
            pieces.push_back(value);
        }
    }
    return pieces;
}

} // namespace

std::optional<Url> ZarvelRelease::feedURL(const BundleInfo& bundle) {
    const auto text = bundle.infoString(InfoKey::updateFeedUrl);
    return text ? Url::parse(*text) : std::nullopt;
}

std::optional<ZarvelRelease> ZarvelRelease::decode(std::string_view body) {
    try {
        const JsonDocument json{std::string(body)};
        if (!json.root().isObject()) {
            return std::nullopt;
        }
        const JsonReader reader(json.root());
        ZarvelRelease release;
        release.version = reader.required<std::string>("version");
        release.dmg = reader.required<std::string>("dmg");
        release.notes = reader.required<std::string>("notes");
        release.downloadURL = webLink(release.dmg);
        return release;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

ZarvelRelease ZarvelRelease::resolved(const Url& base) const {
    ZarvelRelease copy = *this;
    if (const auto absolute = resolveReference(dmg, base.absoluteString())) {
        copy.downloadURL = webLink(*absolute);
    }
    return copy;
}

bool ZarvelRelease::isNewer(std::string_view candidate, std::string_view current) {
    const auto a = versionPieces(candidate);
    const auto b = versionPieces(current);
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::int64_t x = i < a.size() ? a[i] : 0;
        const std::int64_t y = i < b.size() ? b[i] : 0;
        if (x != y) {
            return x > y;
        }
    }
    return false;
}

} // namespace korvane
