#pragma once

#include "Foundation/Url.hpp"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane {

// URLs compared by their standardized form ("." and ".." resolved, doubled slashes dropped), the
// way a dock tells whether it already shows an application. Built for the relayout that runs at
// every application switch: a URL that is standardized already (the usual case) is taken as it
// stands instead of being rebuilt, and the texts live in one buffer instead of one node each.
class StandardizedUrlSet {
public:
    StandardizedUrlSet() = default;
    StandardizedUrlSet(std::initializer_list<Url> urls);

    void reserve(std::size_t count);
    void insert(const Url& url);
    bool contains(const Url& url) const;
    bool empty() const { return spans_.empty(); }
    std::size_t size() const { return spans_.size(); }

    // Whether standardizing the URL would leave its text as it is.
    static bool isStandardized(std::string_view urlText);

private:
    std::string_view text(std::pair<std::size_t, std::size_t> span) const {
        return std::string_view(texts_).substr(span.first, span.second);
    }
    bool containsText(std::string_view standardized) const;
    void sortIfNeeded() const;

    std::string texts_;
    // Offset and length of each text in texts_; sorted by text before the first lookup.
    mutable std::vector<std::pair<std::size_t, std::size_t>> spans_;
    mutable bool sorted_ = true;
};

} // namespace korvane
