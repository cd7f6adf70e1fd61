#pragma once

#include "Foundation/Json.hpp"
#include "Foundation/JsonWriter.hpp"
#include "Foundation/Logger.hpp"
#include "Platform/Folders.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

// One JSON file per record in a folder of the data folder ("docks", "presets", "layouts").
// A write goes through the hidden ".<name>.tmp" and replaces the target in one step; reading a
// folder skips (and logs) every file that does not decode, so one bad file never hides the rest.
class RecordFileStore {
public:
    explicit RecordFileStore(std::filesystem::path dataFolder) : dataFolder_(std::move(dataFolder)) {}

    // The folder "Korvane" in the user's Application Support folder. Creates nothing.
    static std::optional<std::filesystem::path> dataFolder(const Folders& folders);

    const std::filesystem::path& dataFolder() const { return dataFolder_; }

    // Never throws: a failure is logged and leaves the target as it was.
    template <class R>
    void writeJSON(const R& record, const std::string& name, const std::string& folder) const {
        writeEncoded([&] { return writeJsonPretty(encodeJson(record)); }, name, folder);
    }

    // Never throws, never logs: a missing file is as good as a deleted one.
    void deleteFile(const std::string& name, const std::string& folder) const;

    // Throws only when the folder cannot be created.
    template <class R> std::vector<R> loadCollection(const std::string& folder) const {
        std::vector<R> records;
        forEachRecordFile(
            folder, [&](const std::string& text) { records.push_back(decodeJson<R>(parseJson(text))); });
        return records;
    }

private:
    void writeEncoded(const std::function<std::string()>& encode, const std::string& name,
                      const std::string& folder) const;
    void forEachRecordFile(const std::string& folder,
                           const std::function<void(const std::string&)>& decode) const;

    std::filesystem::path dataFolder_;
};

} // namespace korvane
