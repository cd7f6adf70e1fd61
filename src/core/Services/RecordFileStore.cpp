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

bool RecordFileStore::writeEncoded(const std::function<std::string()>& encode, const Uuid& id,
                                   const std::string& name, const std::string& folder) {
    if (dataFolder_.empty()) {
        Logger::persistence().error("Failed to save %s: %s.", name, noDataFolderMessage);
        return false;
    }
    const std::filesystem::path directory = dataFolder_ / folder;
    try {
        const std::string bytes = encode();
        if (bytes.size() > maxRecordFileSize) {
            Logger::persistence().error("Failed to save %s: the record is larger than %ld bytes.", name,
                                        static_cast<long>(maxRecordFileSize));
            return false;
        }
        std::filesystem::create_directories(directory);
        writeFileAtomically(directory / name, bytes);
        heldIds_[folder].insert_or_assign(name, id);
        Logger::persistence().debug("Saved %s.", name);
        return true;
    } catch (const std::filesystem::filesystem_error& e) {
        Logger::persistence().error("Failed to save %s: %s.", name, e.code().message());
    } catch (const std::exception& e) {
        Logger::persistence().error("Failed to save %s: %s.", name, e.what());
    }
    return false;
}

void RecordFileStore::deleteRecord(const Uuid& id, const std::string& folder) {
    if (dataFolder_.empty()) {
        return;
    }
    const std::filesystem::path directory = dataFolder_ / folder;
    const std::string ownName = id.uuidString() + ".json";
    std::error_code ignored;
    std::filesystem::remove(directory / ownName, ignored);
    auto& held = heldIds_[folder];
    held.erase(ownName);
    for (auto it = held.begin(); it != held.end();) {
        if (it->second != id) {
            ++it;
            continue;
        }
        std::error_code error;
        if (std::filesystem::remove(directory / it->first, error)) {
            Logger::persistence().info("Removed %s: it holds the removed record %s.", it->first,
                                       id.uuidString());
        } else if (error) {
            Logger::persistence().error("Failed to remove %s: %s.", it->first, error.message());
        }
        it = held.erase(it);
    }
}

void RecordFileStore::forEachRecordFile(
    const std::string& folder, const std::function<void(const std::string&, const std::string&)>& decode) {
    const std::filesystem::path directory = dataFolder_ / folder;
    heldIds_.erase(folder);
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
            decode(fileName, readFile(entry, maxRecordFileSize));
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
