#pragma once

#include "Foundation/Json.hpp"
#include "Foundation/JsonWriter.hpp"
#include "Foundation/Logger.hpp"
#include "Platform/Folders.hpp"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korvane {

// One JSON file per record in a folder of the data folder ("docks", "presets", "layouts").
// A write goes through a hidden temporary file of its own and replaces the target in one step; reading a
// folder skips (and logs) every file that does not decode, so one bad file never hides the rest.
class RecordFileStore {
public:
    // An empty data folder means the platform could name none: nothing is then written or
    // deleted, since a relative path would land in the working directory.
    explicit RecordFileStore(std::filesystem::path dataFolder) : dataFolder_(std::move(dataFolder)) {}

    // Without a final stop: log lines put it inside their own sentence.
    static constexpr const char* noDataFolderMessage = "The Application Support folder cannot be determined";

    // The folder "Korvane" in the user's Application Support folder. Creates nothing.
    static std::optional<std::filesystem::path> dataFolder(const Folders& folders);

    const std::filesystem::path& dataFolder() const { return dataFolder_; }

    // Past any record the system writes: a dock of 10,000 items (the most one drop adds) with long
    // file paths is about 5 MiB. A file past it is skipped at load without being read, and a
    // record that would encode past it is not saved, since it could not be read back.
    static constexpr std::size_t maxRecordFileSize = 16 * 1024 * 1024;

    // What a write or a deletion came to: true when it was carried out, else why not.
    struct WriteResult {
        // As logged, without a final stop; nullopt when the record was saved.
        std::optional<std::string> failure;
        // Even the compact text of the record is past maxRecordFileSize.
        bool tooLarge = false;

        explicit operator bool() const { return !failure; }
    };

    // The text a record is saved as: the indented form, or the compact one where only that fits
    // within maxRecordFileSize (a large record written by another program, say). Both read back as
    // the same record.
    static std::string recordText(const Json& encoded);
    // Whether the record can be saved at all: its compact text is within maxRecordFileSize.
    template <class R> static bool fitsInRecordFile(const R& record) {
        return writeJsonCompact(encodeJson(record)).size() <= maxRecordFileSize;
    }

    // Never throws: a failure is logged, leaves the target as it was and is returned.
    template <class R>
    WriteResult writeJSON(const R& record, const std::string& name, const std::string& folder) {
        return writeEncoded([&] { return recordText(encodeJson(record)); }, record.id(), name, folder);
    }
    // Writes the record into its own file, named by recordFileName.
    template <class R> WriteResult writeRecord(const R& record, const std::string& folder) {
        return writeJSON(record, recordFileName(record.id(), folder), folder);
    }

    // The file a record of `folder` is saved in: the first of "<ID>.json", "<ID>-2.json",
    // "<ID>-3.json"... that holds it already, else the first that is held by no record and is not
    // on disk. A file under the record's name may hold another record (a copy restored under a
    // wrong name, a hand-made file): it is never overwritten. Reads no file: what each file holds
    // is known from the load and from the saves since.
    std::string recordFileName(const Uuid& id, const std::string& folder) const;

    // Deletes every file in `folder` that held the record when the folder was read or was saved
    // since (a backup's or a sync tool's copy included, since a copy left behind would bring the
    // record back at the next start; each such copy deleted is logged), and nothing else: a file
    // under the record's own name that did not decode may hold anything, and saves leave it alone
    // too. Reads no file. Never throws: a missing file is as good as a deleted one. A file that
    // could not be deleted is logged, returned as the failure (the first, if several) and kept
    // in mind, so that the next call deletes it.
    WriteResult deleteRecord(const Uuid& id, const std::string& folder);

    // Throws only when the folder cannot be created or listed. Files are read in name order. Records are
    // keyed by their id: when several files hold one id (a backup or a sync tool's copy), the
    // file of the record's own name wins (see recordFileName; the lowest count first), else the
    // first; the others are logged and left on disk. Temporary files that a killed save of a
    // record file left behind are removed; nothing else.
    template <class R> std::vector<R> loadCollection(const std::string& folder) {
        std::vector<R> records;
        std::vector<std::string> fileNames;
        std::unordered_map<Uuid, std::size_t> indexById;
        forEachRecordFile(folder, [&](const std::string& fileName, std::string text) {
            R record = decodeJson<R>(JsonDocument(std::move(text)).root());
            heldIds_[folder][fileName] = record.id();
            const auto [known, isNew] = indexById.try_emplace(record.id(), records.size());
            if (isNew) {
                records.push_back(std::move(record));
                fileNames.push_back(fileName);
                return;
            }
            const std::size_t index = known->second;
            if (ownNameRank(fileName, record.id()) < ownNameRank(fileNames[index], record.id())) {
                logDuplicate(fileNames[index], fileName);
                records[index] = std::move(record);
                fileNames[index] = fileName;
            } else {
                logDuplicate(fileName, fileNames[index]);
            }
        });
        return records;
    }

private:
    // 1 for "<ID>.json", n for "<ID>-n.json" (n from 2, written without leading zeros), and the
    // largest value for any other name.
    static std::size_t ownNameRank(std::string_view fileName, const Uuid& id);
    static std::string ownName(const Uuid& id, std::size_t rank);
    // Whether the file is one that a save of a record file of ours left behind (see
    // temporaryFileTargets): another program's hidden "*.tmp" in the folder is its own business.
    static bool isOwnTemporaryFileName(std::string_view fileName);
    WriteResult writeEncoded(const std::function<std::string()>& encode, const Uuid& id,
                             const std::string& name, const std::string& folder);
    // Forgets what the folder's files held, then decodes each record file.
    void forEachRecordFile(const std::string& folder,
                           const std::function<void(const std::string&, std::string)>& decode);
    static void logDuplicate(const std::string& ignored, const std::string& kept);

    std::filesystem::path dataFolder_;
    // For each folder, the id held by each of its files that decoded at load or was saved since.
    std::map<std::string, std::map<std::string, Uuid>> heldIds_;
};

} // namespace korvane
