/*
 * Keeps JSON records as files in folders under the data folder, under names built from the
 * record's id. heldIds_ notes, per folder, which file holds which id: a successful save adds to
 * it, a delete removes from it, and a load clears the folder's part before reading. recordFileName
 * uses those notes to choose a name for a save, and deleteRecord uses them to find the files to
 * remove. Saves and deletes report failures in their result, while a load logs a file it cannot
 * decode and goes on to the next.
 */
#include "Services/RecordFileStore.hpp"

#include "Foundation/FileIO.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <system_error>

namespace korvane {
namespace {

// The folder's entries in name order. Throws when the folder cannot be listed: a folder whose
// names cannot be read is not an empty one.
std::vector<std::filesystem::path> sortedEntries(const std::filesystem::path& directory) {
    std::vector<std::filesystem::path> entries;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        entries.push_back(entry.path());
    }
    // Directory iteration has no fixed order, so sorting makes the load order repeatable. The
    // order is that of the text, not of the ranks: "-" sorts before ".", so an id's "-2.json" file
    // comes before its plain ".json" file.
    std::sort(entries.begin(), entries.end());
    return entries;
}

bool isRecordFileName(const std::filesystem::path& entry) {
    // Only the last extension counts and case matters: "a.json" passes, while "a.json.bak" and
    // "a.JSON" do not. A file named just ".json" has no extension and fails too.
    return entry.extension() == ".json";
}

} // namespace

std::optional<std::filesystem::path> RecordFileStore::dataFolder(const Folders& folders) {
    const auto support = folders.applicationSupportDirectory();
    if (!support) {
        return std::nullopt;
    }
    return *support / "Korvane";
}

std::string RecordFileStore::recordText(const Json& encoded) {
    std::string text = writeJsonPretty(encoded);
    // Dropping the layout may bring a large record under the limit. The compact text can still be
    // too long, and writeEncoded then refuses it.
    if (text.size() > maxRecordFileSize) {
        text = writeJsonCompact(encoded);
    }
    return text;
}

RecordFileStore::WriteResult RecordFileStore::writeEncoded(const std::function<std::string()>& encode,
                                                           const Uuid& id, const std::string& name,
                                                           const std::string& folder) {
    const auto failed = [&name](std::string reason, bool tooLarge = false) {
        Logger::persistence().error("Failed to save %s: %s.", name, reason);
        return WriteResult{std::move(reason), tooLarge};
    };
    if (dataFolder_.empty()) {
        return failed(noDataFolderMessage);
    }
    const std::filesystem::path directory = dataFolder_ / folder;
    try {
        // Encoding runs inside the try block, so an exception from it becomes a failed result like
        // a write error does.
        const std::string bytes = encode();
        // Loading passes the same limit to readFile, so the size is checked here before the folder
        // or an existing file is touched.
        if (bytes.size() > maxRecordFileSize) {
            return failed("the record is larger than " + std::to_string(maxRecordFileSize) + " bytes", true);
        }
        std::filesystem::create_directories(directory);
        writeFileAtomically(directory / name, bytes);
        // Noted only after the write has succeeded, so a failed save claims no name.
        heldIds_[folder].insert_or_assign(name, id);
        Logger::persistence().debug("Saved %s.", name);
        return {};
    } catch (const std::filesystem::filesystem_error& e) {
        return failed(e.code().message());
    } catch (const std::exception& e) {
        return failed(e.what());
    }
}

// Reads the rank out of a name made by ownName: the plain id with ".json" is 1, "-2" after the id
// is 2, "-12" is 12. Other names give the largest size_t, which loses every comparison for the
// lowest rank.
std::size_t RecordFileStore::ownNameRank(std::string_view fileName, const Uuid& id) {
    constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    const std::string idText = id.uuidString();
    if (!fileName.starts_with(idText) || !fileName.ends_with(".json")) {
        return none;
    }
    // For a 44-character name with "-12", 44 - 36 - 5 leaves 3 characters. The id text contains no
    // ".", so it cannot overlap the extension and the subtraction cannot wrap.
    const std::string_view middle =
        fileName.substr(idText.size(), fileName.size() - idText.size() - std::string_view(".json").size());
    if (middle.empty()) {
        return 1;
    }
    // The start value of 0 matters: from_chars leaves it unchanged when the number overflows, and
    // the test for less than 2 then rejects the name. Leading zeros, trailing characters and "-1"
    // are refused as well, so each rank has a single spelling.
    std::size_t rank = 0;
    if (middle.size() < 2 || middle[0] != '-' || middle[1] == '0' ||
        std::from_chars(middle.data() + 1, middle.data() + middle.size(), rank).ptr !=
            middle.data() + middle.size() ||
        rank < 2) {
        return none;
    }
    return rank;
}

bool RecordFileStore::isOwnTemporaryFileName(std::string_view fileName) {
    constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    constexpr std::size_t idTextSize = 36; // the 8-4-4-4-12 form
    for (const std::string& target : temporaryFileTargets(fileName)) {
        const auto id = Uuid::parse(std::string_view(target).substr(0, idTextSize));
        // A match leads to the file being removed at load, so the target must be exactly a name
        // the store would write for that id.
        if (id && ownNameRank(target, *id) != none) {
            return true;
        }
    }
    return false;
}

std::string RecordFileStore::ownName(const Uuid& id, std::size_t rank) {
    return id.uuidString() + (rank == 1 ? "" : "-" + std::to_string(rank)) + ".json";
}

// A record keeps the lowest-ranked own name it already holds: with "-2" and "-3" held, it stays at
// "-2". If it holds none, or only a file with a foreign name, it gets the first own name that is
// free both in the notes and on disk.
std::string RecordFileStore::recordFileName(const Uuid& id, const std::string& folder) const {
    const auto heldIn = heldIds_.find(folder);
    const std::map<std::string, Uuid> none;
    const auto& held = heldIn == heldIds_.end() ? none : heldIn->second;
    std::size_t best = std::numeric_limits<std::size_t>::max();
    for (const auto& [name, holder] : held) {
        if (holder == id) {
            best = std::min(best, ownNameRank(name, id));
        }
    }
    if (best != std::numeric_limits<std::size_t>::max()) {
        return ownName(id, best);
    }
    // An entry that cannot be looked at counts as free: the save then fails with the reason.
    const auto onDisk = [&](const std::string& name) {
        // symlink_status examines the link itself, so a link whose target is missing still counts
        // as a taken name.
        std::error_code error;
        const auto type = std::filesystem::symlink_status(dataFolder_ / folder / name, error).type();
        return !error && type != std::filesystem::file_type::not_found;
    };
    // Each name passed over is an entry of the folder, so the search ends.
    for (std::size_t rank = 1;; ++rank) {
        std::string name = ownName(id, rank);
        if (!held.contains(name) && (dataFolder_.empty() || !onDisk(name))) {
            return name;
        }
    }
}

// Removes each file noted for the id, including those with foreign names. One failure does not
// stop the others from being removed, and without a data folder there is nothing to do and the
// result is a success.
RecordFileStore::WriteResult RecordFileStore::deleteRecord(const Uuid& id, const std::string& folder) {
    WriteResult result;
    if (dataFolder_.empty()) {
        return result;
    }
    const std::filesystem::path directory = dataFolder_ / folder;
    auto& held = heldIds_[folder];
    for (auto it = held.begin(); it != held.end();) {
        if (it->second != id) {
            ++it;
            continue;
        }
        std::error_code error;
        // A file that is already gone gives false without an error, so its note is dropped as if
        // it had been removed.
        const bool removed = std::filesystem::remove(directory / it->first, error);
        if (error) {
            Logger::persistence().error("Failed to remove %s: %s.", it->first, error.message());
            // Only the first failure goes into the result; later ones are just logged. The note of
            // a file that could not be removed stays, so another delete can try it again.
            if (result) {
                result.failure = "Couldn't remove \"" + it->first + "\": " + error.message();
            }
            ++it;
            continue;
        }
        if (removed && ownNameRank(it->first, id) == std::numeric_limits<std::size_t>::max()) {
            Logger::persistence().info("Removed %s: it holds the removed record %s.", it->first,
                                       id.uuidString());
        }
        it = held.erase(it);
    }
    return result;
}

// Errors from creating or listing the folder pass to the caller, unlike those from a single file.
void RecordFileStore::forEachRecordFile(const std::string& folder,
                                        const std::function<void(const std::string&, std::string)>& decode) {
    const std::filesystem::path directory = dataFolder_ / folder;
    heldIds_.erase(folder);
    std::filesystem::create_directories(directory);

    // The entries are collected before the loop starts, so removing a stale file inside it does
    // not disturb the iteration.
    for (const auto& entry : sortedEntries(directory)) {
        const std::string fileName = entry.filename().string();
        if (isOwnTemporaryFileName(fileName)) {
            // One instance of the application runs per user and a save finishes before it returns,
            // so at load such a file was always left by a save that was killed.
            removeStaleTemporaryFile(entry);
            continue;
        }
        if (!isRecordFileName(entry)) {
            continue;
        }
        // Reading and decoding share one try block, so an unreadable, oversized or malformed file
        // costs only its own record.
        try {
            decode(fileName, readFile(entry, maxRecordFileSize));
        } catch (const std::exception& e) {
            Logger::persistence().error("Failed to decode %s: %s.", fileName, e.what());
        }
    }
}

void RecordFileStore::logDuplicate(const std::string& ignored, const std::string& kept) {
    Logger::persistence().error("Ignored %s: it holds the same record as %s.", ignored, kept);
}

} // namespace korvane
