/*
 * Keeps breached files in two maps, one by stamp with no expiry and one by time that lapses, and
 * leaves comparing stamps to the caller.
 */
#include "Platform/RememberedBreaches.hpp"

#include <QCryptographicHash>

namespace korvane {

void RememberedBreaches::fileBreached(const std::filesystem::path& file,
                                      const std::optional<imagereader::FileStamp>& stamp,
                                      Clock::time_point now) {
    if (stamp) {
        stamped_[file] = *stamp;
    } else {
        // A repeated breach restarts the wait from `now`.
        unstamped_[file] = now;
    }
}

std::optional<imagereader::FileStamp>
RememberedBreaches::breachedStamp(const std::filesystem::path& file) const {
    const auto found = stamped_.find(file);
    return found == stamped_.end() ? std::nullopt : std::optional(found->second);
}

bool RememberedBreaches::refusedUnstamped(const std::filesystem::path& file, Clock::time_point now) {
    const auto found = unstamped_.find(file);
    if (found == unstamped_.end()) {
        return false;
    }
    // With the limit of 5 minutes, a file is refused at 4:59; at exactly 5:00 its entry is dropped
    // and it may be tried again.
    if (now - found->second < unstampedFor) {
        return true;
    }
    unstamped_.erase(found);
    return false;
}

QByteArray RememberedBreaches::digest(std::string_view bytes) {
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                    QCryptographicHash::Sha256);
}

} // namespace korvane
