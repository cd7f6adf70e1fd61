/*
 * Turns the text of a crash file into a CrashFile, or into a phrase saying why it cannot. parse()
 * checks the size, the first line and the closing line before it reads anything between them. It
 * then takes one "key value" pair per line until "maps", after which each line goes to
 * addMapping(). That merges the mappings of one path into a single range in a map keyed by path,
 * which parse() empties into `modules` at the end, so the modules come sorted by path.
 */
#include "CrashReporting/CrashFile.hpp"

#include "CrashReporting/CrashSignalHandler.hpp"

#include <algorithm>
#include <charconv>
#include <map>
#include <sstream>

namespace korvane {
namespace {

// std::from_chars does not take a "0x" itself, so it is cut off first. The whole text has to be
// used up: "7f3g" stops at the 'g' and is refused, as are a bare "0x" and a number over 64 bits.
std::optional<std::uint64_t> hexNumber(std::string_view text) {
    if (text.starts_with("0x")) {
        text.remove_prefix(2);
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::int64_t> decimalNumber(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// One line of /proc/self/maps: "start-end perms offset dev inode   path". Only file-backed
// mappings name a module.
void addMapping(std::map<std::string, CrashFile::Module>& modules, const std::string& line) {
    std::istringstream fields(line);
    std::string range, permissions, offset, device, inode;
    fields >> range >> permissions >> offset >> device >> inode;
    std::string path;
    // Reading to the end of the line keeps spaces in the path, where >> would cut "/opt/my
    // app/a.so" after "my".
    std::getline(fields >> std::ws, path);
    const auto dash = range.find('-');
    if (path.empty() || path.front() != '/' || dash == std::string::npos) {
        return;
    }
    const auto start = hexNumber(std::string_view(range).substr(0, dash));
    const auto end = hexNumber(std::string_view(range).substr(dash + 1));
    if (!start || !end || *end < *start) {
        return;
    }
    // One file is usually mapped in several pieces: 1000-2000 and 3000-5000 become one module from
    // 0x1000 to 0x5000, gap included.
    auto [it, added] = modules.try_emplace(path, CrashFile::Module{path, *start, *end});
    if (!added) {
        it->second.start = std::min(it->second.start, *start);
        it->second.end = std::max(it->second.end, *end);
    }
}

} // namespace

std::variant<CrashFile, std::string> CrashFile::parse(const std::string& text) {
    if (text.size() > maximumSize) {
        return std::string("it is too large");
    }
    const std::string header = std::string(CrashSignalHandler::formatLine) + "\n";
    if (!text.starts_with(header)) {
        return std::string("it is not a crash file");
    }
    if (!text.ends_with("\nend\n")) {
        return std::string("it was cut short");
    }
    CrashFile file;
    std::map<std::string, Module> modules;
    bool inMaps = false;
    bool hasSignal = false;
    // The last 4 characters, "end" and its line break, are left out so they are not read as a
    // mapping. The length cannot wrap below zero: the shortest text that passes both checks is the
    // header followed by "end", which leaves an empty body.
    std::istringstream lines(text.substr(header.size(), text.size() - header.size() - 4));
    std::string line;
    while (std::getline(lines, line)) {
        if (inMaps) {
            addMapping(modules, line);
            continue;
        }
        const auto space = line.find(' ');
        const std::string key = line.substr(0, space);
        // A line without a space, such as "maps", is all key and has an empty value.
        const std::string value = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (key == "maps") {
            inMaps = true;
        } else if (key == "release") {
            file.release = value;
        } else if (key == "environment") {
            file.environment = value;
        } else if (key == "session") {
            const auto split = value.find(' ');
            // Without a space this takes an empty view from the end of the value, which gives no
            // number, and the test below refuses the line.
            const auto started = decimalNumber(
                std::string_view(value).substr(split == std::string::npos ? value.size() : split + 1));
            if (split == std::string::npos || !started) {
                return std::string("its session line is malformed");
            }
            file.sessionId = value.substr(0, split);
            file.sessionStarted = *started;
        } else if (key == "time" || key == "signal") {
            const auto number = decimalNumber(value);
            if (!number) {
                return "its " + key + " line is malformed";
            }
            if (key == "time") {
                file.time = *number;
            } else {
                file.signal = static_cast<int>(*number);
                hasSignal = true;
            }
        } else if (key == "address" || key == "frame") {
            const auto number = hexNumber(value);
            if (!number) {
                return "its " + key + " line is malformed";
            }
            if (key == "address") {
                file.faultAddress = *number;
            } else {
                file.frames.push_back(*number);
            }
        } else {
            // A new kind of line in the handler or its preamble needs a branch here too, or the
            // entire file is refused.
            return std::string("it holds an unknown line");
        }
    }
    // Other missing lines are accepted and leave their fields at zero or empty.
    if (!hasSignal || file.release.empty()) {
        return std::string("it names no signal or release");
    }
    for (auto& [path, module] : modules) {
        file.modules.push_back(std::move(module));
    }
    return file;
}

} // namespace korvane
