#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// A file or web URL. Kept as its text; the parts are read from it on demand.
class Url {
public:
    Url() = default;
    // An absolute URL ("scheme:..."); nullopt for text without a valid scheme.
    static std::optional<Url> parse(std::string_view text);
    // An absolute URL or a relative reference ("Mail.app", "example.com/x"), kept as written, as
    // the platform's parser takes it; nullopt for empty text or text with spaces or control
    // characters. A relative reference has no scheme and no host.
    static std::optional<Url> parseReference(std::string_view text);
    // "file://" + the percent-encoded absolute path; directories end in "/".
    static Url fileUrl(const std::filesystem::path& path, bool isDirectory = false);

    const std::string& absoluteString() const { return text_; }
    // Lower-cased scheme ("https", "file").
    std::string scheme() const;
    std::string host() const;
    // The path, percent-decoded; "" when there is none.
    std::string path() const;
    std::string query() const;
    bool isFileUrl() const { return scheme() == "file"; }
    bool hasDirectoryPath() const;
    // The last non-empty path component, percent-decoded ("/" for the root path).
    std::string lastPathComponent() const;
    // The text after the last "." of the last path component; "" when there is none.
    std::string pathExtension() const;
    // The same URL with "." and ".." path segments resolved.
    Url standardized() const;
    Url appendingPathComponent(std::string_view component, bool isDirectory = false) const;
    Url deletingLastPathComponent() const;
    // For file URLs: the path as a file-system path.
    std::filesystem::path filePath() const { return std::filesystem::path(path()); }

    bool operator==(const Url& other) const { return text_ == other.text_; }
    bool operator<(const Url& other) const { return text_ < other.text_; }

private:
    explicit Url(std::string text) : text_(std::move(text)) {}

    struct Parts {
        std::string scheme;
        std::optional<std::string> authority;
        std::string path; // percent-encoded
        std::optional<std::string> query;
        std::optional<std::string> fragment;
    };
    Parts split() const;
    static Url join(const Parts& parts);

    std::string text_;
};

std::string percentDecode(std::string_view text);
std::string percentEncodePath(std::string_view path);

} // namespace korvane

// By the text, as URLs compare.
template <> struct std::hash<korvane::Url> {
    std::size_t operator()(const korvane::Url& url) const noexcept {
        return std::hash<std::string>{}(url.absoluteString());
    }
};
