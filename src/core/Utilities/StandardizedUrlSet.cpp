#include "Utilities/StandardizedUrlSet.hpp"

#include <algorithm>

namespace korvane {
namespace {

// The path of a URL's text: after the scheme and the authority, before a query or fragment.
std::string_view pathOf(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        return {};
    }
    std::string_view rest = text.substr(colon + 1);
    // By hand: find_first_of looks each character up in the set of two.
    std::size_t end = 0;
    while (end < rest.size() && rest[end] != '?' && rest[end] != '#') {
        ++end;
    }
    rest = rest.substr(0, end);
    if (rest.starts_with("//")) {
        const std::size_t slash = rest.find('/', 2);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    return rest;
}

} // namespace

StandardizedUrlSet::StandardizedUrlSet(std::initializer_list<Url> urls) {
    reserve(urls.size());
    for (const auto& url : urls) {
        insert(url);
    }
}

void StandardizedUrlSet::reserve(std::size_t count) {
    // Application bundle URLs are some fifty characters long.
    texts_.reserve(count * 56);
    spans_.reserve(count);
}

bool StandardizedUrlSet::isStandardized(std::string_view urlText) {
    // A path with no empty segment inside it and no "." or ".." segment comes back unchanged. One
    // pass over the characters: this runs for every application of every dock at each relayout.
    const std::string_view path = pathOf(urlText);
    std::size_t segmentStart = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') {
            continue;
        }
        const std::size_t length = i - segmentStart;
        if (length == 0 && segmentStart != 0 && i != path.size()) {
            return false;
        }
        if ((length == 1 && path[segmentStart] == '.') ||
            (length == 2 && path[segmentStart] == '.' && path[segmentStart + 1] == '.')) {
            return false;
        }
        segmentStart = i + 1;
    }
    return true;
}

void StandardizedUrlSet::insert(const Url& url) {
    const std::string& text = url.absoluteString();
    const std::size_t offset = texts_.size();
    if (isStandardized(text)) {
        texts_ += text;
    } else {
        texts_ += url.standardized().absoluteString();
    }
    spans_.emplace_back(offset, texts_.size() - offset);
    sorted_ = false;
}

bool StandardizedUrlSet::contains(const Url& url) const {
    const std::string& text = url.absoluteString();
    if (isStandardized(text)) {
        return containsText(text);
    }
    return containsText(url.standardized().absoluteString());
}

bool StandardizedUrlSet::containsText(std::string_view standardized) const {
    sortIfNeeded();
    const auto it =
        std::lower_bound(spans_.begin(), spans_.end(), standardized,
                         [this](const auto& span, std::string_view value) { return text(span) < value; });
    return it != spans_.end() && text(*it) == standardized;
}

void StandardizedUrlSet::sortIfNeeded() const {
    if (sorted_) {
        return;
    }
    std::sort(spans_.begin(), spans_.end(),
              [this](const auto& a, const auto& b) { return text(a) < text(b); });
    sorted_ = true;
}

} // namespace korvane
