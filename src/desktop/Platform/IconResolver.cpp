/*
 * Finds icons by theme name, absolute path or file type and decodes them through the reader,
 * giving a null image on failure. Theme lookups share one cached index, built on first use and
 * rebuilt when the settings differ; each build also leaves a report for the caller to take.
 */
#include "Platform/IconResolver.hpp"

#include <QMimeDatabase>
#include <QString>
#include <string>
#include <utility>
#include <vector>

namespace korvane {

const IconThemeIndex& IconResolver::index(const IconThemeSettings& settings) {
    // The returned reference lasts until a call with other settings replaces the index.
    if (!index_ || index_->settings() != settings) {
        index_.emplace(settings, [this](const std::filesystem::path& file, std::size_t maxBytes) {
            auto read = reader_->readBytes(file, maxBytes);
            return read.outcome == OutsideFileReader::Outcome::done ? std::optional(std::move(read.bytes))
                                                                    : std::nullopt;
        });
        // A rebuild overwrites a report that was not yet taken.
        report_ = index_->reporter();
    }
    return *index_;
}

std::function<void()> IconResolver::takeReport() {
    // Leaves the member empty, so each report is handed out once and callers must expect an empty
    // function.
    return std::exchange(report_, nullptr);
}

QImage IconResolver::decodeFile(const std::filesystem::path& file, int side) {
    auto read = reader_->decodeFile(file, side);
    return read.outcome == OutsideFileReader::Outcome::done ? std::move(read.image) : QImage();
}

QImage IconResolver::decodeBytes(const std::string& bytes, int side) {
    auto read = reader_->decodeBytes(bytes, side);
    return read.outcome == OutsideFileReader::Outcome::done ? std::move(read.image) : QImage();
}

QImage IconResolver::themeIcon(const IconThemeSettings& settings, const std::string& name, int side) {
    const auto file = index(settings).find(name, side);
    return file ? decodeFile(*file, side) : QImage();
}

QImage IconResolver::namedIcon(const IconThemeSettings& settings, const std::string& icon, int side) {
    const std::filesystem::path path(icon);
    return path.is_absolute() ? decodeFile(path, side) : themeIcon(settings, icon, side);
}

QImage IconResolver::fileTypeIcon(const IconThemeSettings& settings, const std::filesystem::path& path,
                                  int side) {
    // With an error code the check does not throw; a path that cannot be examined counts as no
    // folder.
    std::error_code unknown;
    const bool folder = std::filesystem::is_directory(path, unknown);
    // Matching by extension avoids reading the file's contents.
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(QString::fromStdString(path.string()), QMimeDatabase::MatchExtension);
    std::vector<std::string> names{type.iconName().toStdString(), type.genericIconName().toStdString()};
    if (folder) {
        names.insert(names.begin(), "folder");
    }
    // Goes from specific to generic. A name whose file is found but fails to decode is passed over
    // like a missing one, so a broken specific icon still yields the generic icon.
    for (const std::string& name : names) {
        if (QImage image = themeIcon(settings, name, side); !image.isNull()) {
            return image;
        }
    }
    return {};
}

} // namespace korvane
