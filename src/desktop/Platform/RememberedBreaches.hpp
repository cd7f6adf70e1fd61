#pragma once

#include "ImageReaderWire.hpp"

#include <QByteArray>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string_view>

namespace korvane {

// The files and image bytes that made the reader process breach its limits (no answer in time, a
// crash, a broken answer), so that asking again answers at once instead of costing another child
// and another deadline. Not thread-safe: its owner serialises the calls.
class RememberedBreaches {
public:
    using Clock = std::chrono::steady_clock;
    // A file system that did not even answer the opening of a file is taken to go on not
    // answering for this long: each try costs a deadline and may leave a process held in the
    // kernel, but it may come back.
    static constexpr std::chrono::minutes unstampedFor{5};

    // `file` breached, stamped as the reader told (nullopt: it never got as far as the stamp).
    void fileBreached(const std::filesystem::path& file, const std::optional<imagereader::FileStamp>& stamp,
                      Clock::time_point now);
    // The stamp `file` had when it breached: while it still has it, it is not read again.
    std::optional<imagereader::FileStamp> breachedStamp(const std::filesystem::path& file) const;
    // Whether `file` is refused without asking the reader, having breached before it told its stamp.
    bool refusedUnstamped(const std::filesystem::path& file, Clock::time_point now);

    // Image bytes are known by a SHA-256 digest, which no one can match with other bytes on purpose.
    static QByteArray digest(std::string_view bytes);
    void bytesBreached(const QByteArray& digest) { bytes_.insert(digest); }
    bool bytesRefused(const QByteArray& digest) const { return bytes_.contains(digest); }

private:
    std::map<std::filesystem::path, imagereader::FileStamp> stamped_;
    std::map<std::filesystem::path, Clock::time_point> unstamped_;
    std::set<QByteArray> bytes_;
};

} // namespace korvane
