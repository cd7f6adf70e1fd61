#include "Services/RecordFileStore.hpp"

#include "Foundation/FileIO.hpp"

#include <algorithm>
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
    std::sort(entries.begin(), entries.end());
    return entries;
}

// The same, with none for a folder that cannot be listed.
std::vector<std::filesystem::path> sortedEntriesOrNone(const std::filesystem::path& directory) {
    try {
        return sortedEntries(directory);
    } catch (const std::filesystem::filesystem_error&) {
        return {};
    }
}

bool isRecordFileName(const std::filesystem::path& entry) {
    return entry.extension() == ".json" && !isTemporaryFileName(entry.filename().string());
}

} // namespace

std::optional<std::filesystem::path> RecordFileStore::dataFolder(const Folders& folders) {
    const auto support = folders.applicationSupportDirectory();
    if (!support) {
        return std::nullopt;
    }
    return *support / "Korvane";
}

bool RecordFileStore::writeEncoded(const std::function<std::string()>& encode, const std::string& name,
                                   const std::string& folder) const {
    if (dataFolder_.empty()) {
        Logger::persistence().error("Failed to save %s: %s.", name, noDataFolderMessage);
        return false;
    }
    const std::filesystem::path directory = dataFolder_ / folder;
    try {
        std::filesystem::create_directories(directory);
        writeFileAtomically(directory / name, encode());
        Logger::persistence().debug("Saved %s.", name);
        return true;
    } catch (const std::filesystem::filesystem_error& e) {
        Logger::persistence().error("Failed to save %s: %s.", name, e.code().message());
    } catch (const std::exception& e) {
        Logger::persistence().error("Failed to save %s: %s.", name, e.what());
    }
    return false;
}

void RecordFileStore::deleteRecordFiles(const Uuid& id, const std::string& folder,
                                        const std::function<Uuid(const std::string&)>& idOf) const {
    if (dataFolder_.empty()) {
        return;
    }
    const std::filesystem::path directory = dataFolder_ / folder;
    const std::string ownName = id.uuidString() + ".json";
    // Every copy is found before any file goes, so a link to the record's own file is still read.
    std::vector<std::filesystem::path> copies;
    for (const auto& entry : sortedEntriesOrNone(directory)) {
        const std::string fileName = entry.filename().string();
        if (fileName == ownName || !isRecordFileName(entry)) {
            continue;
        }
        try {
            if (idOf(readFile(entry)) == id) {
                copies.push_back(entry);
            }
        } catch (const std::exception&) {
            // Logged when the folder was read; it holds no record that could come back.
        }
    }
    std::error_code ignored;
    std::filesystem::remove(directory / ownName, ignored);
    for (const auto& copy : copies) {
        std::error_code error;
        if (std::filesystem::remove(copy, error)) {
            Logger::persistence().info("Removed %s: it holds the removed record %s.",
                                       copy.filename().string(), id.uuidString());
        } else if (error) {
            Logger::persistence().error("Failed to remove %s: %s.", copy.filename().string(),
                                        error.message());
        }
    }
}

void RecordFileStore::forEachRecordFile(
    const std::string& folder,
    const std::function<void(const std::string&, const std::string&)>& decode) const {
    const std::filesystem::path directory = dataFolder_ / folder;
    std::filesystem::create_directories(directory);

    for (const auto& entry : sortedEntries(directory)) {
        const std::string fileName = entry.filename().string();
        if (isTemporaryFileName(fileName)) {
            removeStaleTemporaryFile(entry);
            continue;
        }
        if (!isRecordFileName(entry)) {
            continue;
        }
        try {
            decode(fileName, readFile(entry));
        } catch (const std::exception& e) {
            Logger::persistence().error("Failed to decode %s: %s.", fileName, e.what());
        }
    }
}

void RecordFileStore::removeStaleTemporaryFile(const std::filesystem::path& file) {
    // One instance of the application runs per user and a save finishes before it returns, so at
    // load such a file was always left by a save that was killed. Only plain files are removed: a
    // folder or a link under such a name is not ours, and blocks no save since each save takes a
    // name of its own.
    std::error_code error;
    if (std::filesystem::symlink_status(file, error).type() != std::filesystem::file_type::regular) {
        return;
    }
    if (std::filesystem::remove(file, error)) {
        Logger::persistence().info("Removed %s, left by an interrupted save.", file.filename().string());
    }
}

void RecordFileStore::logDuplicate(const std::string& ignored, const std::string& kept) {
    Logger::persistence().error("Ignored %s: it holds the same record as %s.", ignored, kept);
}

} // namespace korvane
