#pragma once

#include "Foundation/FileTimeBatch.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace korvane {

// Values worked out from a file, each kept until the file's modification time or the caller's
// revision moves on: repeated questions about an unchanged file read nothing but its time. A path
// that cannot be read has no time and matches only itself, so a file that appears is read anew.
template <class Value> class FileStampCache {
public:
    // The value kept under `key` for `path`, or the one `load` gives when the file or the revision
    // changed since. Valid until the next call.
    template <class Load>
    const Value& value(const std::string& key, const std::filesystem::path& path, std::int64_t revision,
                       Load&& load) {
        const Stamp stamp{modificationTime(path), revision};
        auto it = kept_.find(key);
        if (it == kept_.end() || !(it->second.stamp == stamp)) {
            it = kept_.insert_or_assign(key, Kept{stamp, load()}).first;
        }
        return it->second.value;
    }
    // Whether the value kept under `key` was worked out from another state of the file or another
    // revision; false when none is kept.
    bool isStale(const std::string& key, const std::filesystem::path& path, std::int64_t revision) const {
        const auto it = kept_.find(key);
        return it != kept_.end() && !(it->second.stamp == Stamp{modificationTime(path), revision});
    }
    // The value kept under `key`, current or not; nullptr when none is kept.
    const Value* find(const std::string& key) const {
        const auto it = kept_.find(key);
        return it == kept_.end() ? nullptr : &it->second.value;
    }

private:
    struct Stamp {
        std::optional<std::filesystem::file_time_type> modified;
        std::int64_t revision = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Kept {
        Stamp stamp;
        Value value;
    };

    static std::optional<std::filesystem::file_time_type>
    modificationTime(const std::filesystem::path& path) {
        return FileTimeBatch::modified(path);
    }

    std::map<std::string, Kept> kept_;
};

} // namespace korvane
