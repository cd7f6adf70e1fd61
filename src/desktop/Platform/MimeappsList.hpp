#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// One mimeapps.list as parsed: the desktop IDs each of its groups lists for a type, in the list's
// order. A lookup in it reads nothing.
class MimeappsList {
public:
    // A real mimeapps.list holds some hundred lines, a few KiB: a quarter of a MiB is far past any,
    // and small enough to keep parsed for every list a desktop has.
    static constexpr std::size_t maxBytes = 256 * 1024;

    MimeappsList() = default;
    // The list in `text`, a file's first bytes: past maxBytes the line the bound falls in is left
    // out whole, never read half, and the rest with it.
    static MimeappsList parse(std::string text);

    // "[Default Applications]", "[Added Associations]" and "[Removed Associations]".
    const std::vector<std::string>& defaults(std::string_view mimeType) const {
        return ids(defaults_, mimeType);
    }
    const std::vector<std::string>& added(std::string_view mimeType) const { return ids(added_, mimeType); }
    const std::vector<std::string>& removed(std::string_view mimeType) const {
        return ids(removed_, mimeType);
    }

private:
    using Group = std::map<std::string, std::vector<std::string>, std::less<>>;
    static const std::vector<std::string>& ids(const Group& group, std::string_view mimeType);

    Group defaults_;
    Group added_;
    Group removed_;
};

} // namespace korvane
