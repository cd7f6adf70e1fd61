/*
 * Keeps the parsed MIME applications lists current without making the loop wait for a file. read()
 * places the file watches, then has the worker compare each file's stamp with the kept one, read
 * what differs through the reader process and hand copies of all the lists back to the loop, which
 * replaces lists_. The constructor starts the first run, and the watch's callback the later ones.
 */
#include "Platform/MimeappsLists.hpp"

#include "Foundation/Logger.hpp"
#include "Foundation/Text.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <sys/stat.h>

namespace korvane {
namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::vector<std::string> splitAt(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator)) {
        if (!part.empty()) {
            parts.push_back(part);
        }
    }
    return parts;
}

// The fallback is chosen before the split, so only an unset or empty variable takes it: "/a::/b"
// gives /a and /b, but ":" gives no folder at all.
std::vector<std::filesystem::path> pathList(const std::string& value, const char* fallback) {
    std::vector<std::filesystem::path> paths;
    for (const auto& part : splitAt(value.empty() ? fallback : value, ':')) {
        paths.emplace_back(part);
    }
    return paths;
}

// Names each folder once, in order of first appearance, although several lists may lie in it.
std::vector<std::filesystem::path> foldersOf(const std::vector<std::filesystem::path>& files) {
    std::vector<std::filesystem::path> folders;
    for (const auto& file : files) {
        if (std::find(folders.begin(), folders.end(), file.parent_path()) == folders.end()) {
            folders.push_back(file.parent_path());
        }
    }
    return folders;
}

} // namespace

MimeappsLists::Folders MimeappsLists::Folders::fromEnvironment() {
    const std::filesystem::path home = environment("HOME");
    Folders folders;
    folders.configHome = environment("XDG_CONFIG_HOME").empty()
                             ? home / ".config"
                             : std::filesystem::path(environment("XDG_CONFIG_HOME"));
    folders.configDirs = pathList(environment("XDG_CONFIG_DIRS"), "/etc/xdg");
    folders.dataHome = environment("XDG_DATA_HOME").empty()
                           ? home / ".local/share"
                           : std::filesystem::path(environment("XDG_DATA_HOME"));
    folders.dataDirs = pathList(environment("XDG_DATA_DIRS"), "/usr/local/share:/usr/share");
    folders.desktops = splitAt(asciiLowercased(environment("XDG_CURRENT_DESKTOP")), ':');
    return folders;
}

// With one desktop, one configuration folder and two data folders besides the user's two, this
// gives five folders and ten lists, whether or not the files exist.
std::vector<std::filesystem::path> MimeappsLists::Folders::lists() const {
    std::vector<std::filesystem::path> folders{configHome};
    folders.insert(folders.end(), configDirs.begin(), configDirs.end());
    folders.push_back(dataHome / "applications");
    for (const auto& dir : dataDirs) {
        folders.push_back(dir / "applications");
    }
    std::vector<std::filesystem::path> lists;
    for (const auto& folder : folders) {
        for (const auto& desktop : desktops) {
            lists.push_back(folder / (desktop + "-mimeapps.list"));
        }
        lists.push_back(folder / "mimeapps.list");
    }
    return lists;
}

// What the worker knows of each list from its last reading.
struct MimeappsLists::Reading {
    // A file as it was when read: a list written in place, replaced or removed is no longer the same.
    struct Stamp {
        bool present = false;
        bool regular = false;
        dev_t device = 0;
        ino_t node = 0;
        off_t size = 0;
        std::int64_t modifiedSeconds = 0;
        std::int64_t modifiedNanoseconds = 0;
        // The change time catches a file whose modification time was set back after a write.
        std::int64_t changedSeconds = 0;
        std::int64_t changedNanoseconds = 0;

        bool operator==(const Stamp&) const = default;

        // Follows links, so a link turned to another file changes the stamp. A file that cannot be
        // looked at gets the default stamp, and while that lasts it compares equal and is left
        // alone.
        static Stamp of(const std::filesystem::path& file) {
            struct stat status {};
            if (::stat(file.c_str(), &status) != 0) {
                return {};
            }
            return {true,
                    S_ISREG(status.st_mode),
                    status.st_dev,
                    status.st_ino,
                    status.st_size,
                    status.st_mtim.tv_sec,
                    status.st_mtim.tv_nsec,
                    status.st_ctim.tv_sec,
                    status.st_ctim.tv_nsec};
        }
    };
    struct Kept {
        // nullopt: not read yet, or the reading breached the reader's limits and is tried again.
        std::optional<Stamp> stamp;
        MimeappsList list;
        bool breached = false;
    };

    // One slot per list, at the list's index in `files`; readChanged() indexes by it without a
    // check, so the count must match.
    explicit Reading(std::size_t count) : kept(count) {}

    // Reads again each list whose file changed since. True when any list did.
    bool readChanged(const std::vector<std::filesystem::path>& files, OutsideFileReader& reader,
                     std::vector<std::string>& problems) {
        bool changed = false;
        for (std::size_t i = 0; i < files.size(); ++i) {
            Kept& file = kept[i];
            // Taken before the reading, so that a write during it makes the next run's stamp
            // differ and the file is read again.
            const Stamp stamp = Stamp::of(files[i]);
            // An empty optional equals no stamp, so a list not yet read, or breached last time,
            // always goes on to the reading.
            if (file.stamp == stamp) {
                continue;
            }
            changed = true;
            // Only a regular file is read: a FIFO, a folder or a device is no list.
            OutsideFileReader::BytesRead read{OutsideFileReader::Outcome::notAFile, {}, {}};
            if (stamp.regular) {
                // The extra byte shows parse() that the file goes on: 262144 bytes are parsed
                // whole, 262145 are cut back to the last full line.
                read = reader.readBytes(files[i], MimeappsList::maxBytes + 1);
            }
            const bool breached = read.outcome == OutsideFileReader::Outcome::beyondLimits;
            // Told only at the first of several breaches in a row; any other outcome clears the
            // flag, and a later breach is told again.
            if (breached && !file.breached) {
                problems.push_back(files[i].string() + ": " + read.problem);
            }
            // Whatever was parsed before is given up when the new reading fails, so no outdated
            // handlers stay.
            file.list = read.outcome == OutsideFileReader::Outcome::done
                            ? MimeappsList::parse(std::move(read.bytes))
                            : MimeappsList();
            file.breached = breached;
            file.stamp = breached ? std::nullopt : std::optional(stamp);
        }
        return changed;
    }

    // Copies, because the result goes to the loop while the worker keeps its own for the next
    // comparison.
    std::vector<MimeappsList> lists() const {
        std::vector<MimeappsList> lists;
        lists.reserve(kept.size());
        for (const auto& file : kept) {
            lists.push_back(file.list);
        }
        return lists;
    }

    std::vector<Kept> kept;
};

MimeappsLists::MimeappsLists(const Folders& folders, std::shared_ptr<OutsideFileReader> reader,
                             Scheduler& loop)
    : files_(folders.lists())
    , reader_(std::move(reader))
    , reading_(std::make_shared<Reading>(files_.size()))
    , watch_(foldersOf(files_), {}, loop, [this] { read(); })
    , worker_(loop) {
    // Called from the body, when watch_ and worker_, which it uses, have been built.
    read();
}

void MimeappsLists::read() {
    // Placed anew before each reading, which then sees any write made after: a list replaced since
    // the last one is followed as it is now.
    watch_.watchFiles(files_);
    // The task has its own copy of the paths and shares the reader and the reading. It uses `this`
    // only to pass it on to the hand-back, never on the worker.
    worker_.run([this, files = files_, reader = reader_, reading = reading_]() -> DetachedWorker::HandBack {
        std::vector<std::string> problems;
        if (!reading->readChanged(files, *reader, problems)) {
            return {};
        }
        // Runs on the loop only while the worker, and so this object, still exists.
        return [this, lists = reading->lists(), problems = std::move(problems)]() mutable {
            for (const auto& problem : problems) {
                Logger::dock().notice("Could not read a MIME applications list, left out: %s.", problem);
            }
            // Replaced whole, so references to single lists taken from lists() earlier end here.
            lists_ = std::move(lists);
        };
    });
}

} // namespace korvane
