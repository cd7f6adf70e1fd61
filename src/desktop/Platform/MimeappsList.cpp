/*
 * Turns the text of a mimeapps.list into three maps from MIME type to desktop IDs, in a single
 * pass over its lines.
 */
#include "Platform/MimeappsList.hpp"

#include <algorithm>
#include <sstream>

namespace korvane {

MimeappsList MimeappsList::parse(std::string text) {
    if (text.size() > maxBytes) {
        text.resize(maxBytes);
        // "a=b\nc=d" cut to "a=b\nc" keeps "a=b\n". Without any newline, npos + 1 wraps to 0 and
        // everything is erased.
        text.erase(std::min(text.size(), text.rfind('\n') + 1));
    }
    MimeappsList list;
    std::istringstream lines(std::move(text));
    std::string line;
    Group* group = nullptr;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.starts_with('[')) {
            // An unknown header sets null, so its lines are skipped until a known group begins.
            group = line == "[Default Applications]"   ? &list.defaults_
                    : line == "[Added Associations]"   ? &list.added_
                    : line == "[Removed Associations]" ? &list.removed_
                                                       : nullptr;
            continue;
        }
        const auto equals = line.find('=');
        if (group == nullptr || equals == std::string::npos) {
            continue;
        }
        // A type repeated within a group appends to its earlier IDs; "x;;y;" adds x and y.
        auto& ids = (*group)[line.substr(0, equals)];
        std::istringstream values(line.substr(equals + 1));
        for (std::string id; std::getline(values, id, ';');) {
            if (!id.empty()) {
                ids.push_back(std::move(id));
            }
        }
    }
    return list;
}

const std::vector<std::string>& MimeappsList::ids(const Group& group, std::string_view mimeType) {
    static const std::vector<std::string> none;
    const auto it = group.find(mimeType);
    return it != group.end() ? it->second : none;
}

} // namespace korvane
