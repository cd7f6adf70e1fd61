#pragma once

#include <filesystem>
#include <map>
#include <optional>

namespace korvane {

// While one lives on a thread, each file's modification time is read once on that thread: a pass
// that asks about the same files many times (every dock laid out again, each checking its items'
// icons and entries) looks at each file once. A file that changes during the pass is seen by the
// next one.
class FileTimeBatch {
public:
    FileTimeBatch();
    ~FileTimeBatch();
    FileTimeBatch(const FileTimeBatch&) = delete;
    FileTimeBatch& operator=(const FileTimeBatch&) = delete;

    // The file's modification time, absent when it cannot be read; read once per batch.
    static std::optional<std::filesystem::file_time_type> modified(const std::filesystem::path& path);

private:
    FileTimeBatch* outer_;
    std::map<std::filesystem::path, std::optional<std::filesystem::file_time_type>> times_;
};

} // namespace korvane
