#include "Services/RecordFileStore.hpp"

#include "Foundation/FileIO.hpp"

#include <algorithm>
#include <system_error>

namespace korvane {

std::optional<std::filesystem::path> RecordFileStore::dataFolder(const Folders& folders) {
    const auto support = folders.applicationSupportDirectory();
    if (!support) {
        return std::nullopt;
    }
    return *support / "Korvane";
}

void RecordFileStore::writeEncoded(const std::function<std::string()>& encode, const std::string& name,
                                   const std::string& folder) const {
    if (dataFolder_.empty()) {
        Logger::persistence().error("Failed to save %s: %s.", name, noDataFolderMessage);
        return;
    }
    const std::filesystem::path directory = dataFolder_ / folder;
    try {
        std::filesystem::create_directories(directory);
        writeFileAtomically(directory / name, encode());
        Logger::persistence().debug("Saved %s.", name);
    } catch (const std::filesystem::filesystem_error& e) {
        Logger::persistence().error("Failed to save %s: %s.", name, e.code().message());
    } catch (const std::exception& e) {
        Logger::persistence().error("Failed to save %s: %s.", name, e.what());
    }
}

void RecordFileStore::deleteFile(const std::string& name, const std::string& folder) const {
    if (dataFolder_.empty()) {
        return;
    }
    std::error_code ignored;
    std::filesystem::remove(dataFolder_ / folder / name, ignored);
}

void RecordFileStore::forEachRecordFile(
    const std::string& folder,
    const std::function<void(const std::string&, const std::string&)>& decode) const {
    const std::filesystem::path directory = dataFolder_ / folder;
    std::filesystem::create_directories(directory);

    std::vector<std::filesystem::path> entries;
    std::error_code listingError;
    for (std::filesystem::directory_iterator it(directory, listingError), end; !listingError && it != end;
         it.increment(listingError)) {
        entries.push_back(it->path());
    }
    if (listingError) {
        entries.clear(); // an unlistable folder reads as empty
    }
    std::sort(entries.begin(), entries.end());

    for (const auto& entry : entries) {
        const std::string fileName = entry.filename().string();
        if (isTemporaryFileName(fileName)) {
            removeStaleTemporaryFile(entry);
            continue;
        }
        if (entry.extension() != ".json") {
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
    // load such a file was always left by a save that was killed. Only plain files are removed.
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
