/*
 * Batches on a thread form a stack linked through outer_; the innermost answers from its map, and
 * without one the file system is asked directly.
 */
#include "Foundation/FileTimeBatch.hpp"

#include <system_error>

namespace korvane {

namespace {

thread_local FileTimeBatch* current = nullptr;

std::optional<std::filesystem::file_time_type> readTime(const std::filesystem::path& path) {
    std::error_code error;
    const auto time = std::filesystem::last_write_time(path, error);
    return error ? std::nullopt : std::optional(time);
}

} // namespace

FileTimeBatch::FileTimeBatch() : outer_(current) {
    current = this;
}

FileTimeBatch::~FileTimeBatch() {
    current = outer_;
}

std::optional<std::filesystem::file_time_type> FileTimeBatch::modified(const std::filesystem::path& path) {
    if (current == nullptr) {
        return readTime(path);
    }
    // A failed read is kept as an absent time, so a missing file isn't looked up again either.
    const auto [kept, added] = current->times_.try_emplace(path);
    if (added) {
        kept->second = readTime(path);
    }
    return kept->second;
}

} // namespace korvane
