#include "Services/RecordFileStore.hpp"

#include "Foundation/FileIO.hpp"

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
    const std::filesystem::path directory = dataFolder_ / folder;
    const std::filesystem::path target = directory / name;
    const std::filesystem::path temporary = directory / ("." + name + ".tmp");
    try {
        std::filesystem::create_directories(directory);
        const std::string bytes = encode();
        writeFileAtomically(temporary, bytes);
        replaceFile(temporary, target);
        Logger::persistence().debug("Saved %s.", name);
    } catch (const std::filesystem::filesystem_error& e) {
        Logger::persistence().error("Failed to save %s: %s.", name, e.code().message());
    } catch (const std::exception& e) {
        Logger::persistence().error("Failed to save %s: %s.", name, e.what());
    }
}

void RecordFileStore::deleteFile(const std::string& name, const std::string& folder) const {
    std::error_code ignored;
    std::filesystem::remove(dataFolder_ / folder / name, ignored);
}

void RecordFileStore::forEachRecordFile(const std::string& folder,
                                        const std::function<void(const std::string&)>& decode) const {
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

    for (const auto& entry : entries) {
        if (entry.extension() != ".json") {
            continue;
        }
        const std::string fileName = entry.filename().string();
        try {
            if (std::filesystem::is_directory(entry)) {
                throw FileError("\"" + fileName + "\" is a folder, not a file");
            }
            decode(readFile(entry));
        } catch (const std::exception& e) {
            Logger::persistence().error("Failed to decode %s: %s.", fileName, e.what());
        }
    }
}

} // namespace korvane
