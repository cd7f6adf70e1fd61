#include "Platform/ThemeIcons.hpp"

#include "Foundation/FileIO.hpp"
#include "Platform/DesktopImages.hpp"
#include "Platform/IconThemeIndex.hpp"
#include "Platform/KeptImages.hpp"

#include <QFile>
#include <optional>
#include <tuple>
#include <utility>

namespace korvane {
namespace {

// Icons read are kept up to these bounds (names not found count too), then let go all at once.
constexpr qsizetype maxKeptBytes = 4 * 1024 * 1024;
constexpr std::size_t maxKeptIcons = 4096;

std::optional<std::string> readIndexFile(const std::filesystem::path& path, std::size_t maxBytes) {
    try {
        return readFileStart(path, maxBytes);
    } catch (const FileError&) {
        return std::nullopt;
    }
}

// The index of the themes that Qt names now, made again when they change.
const IconThemeIndex& currentIndex() {
    static std::optional<IconThemeIndex> index;
    if (IconThemeSettings settings = IconThemeSettings::current(); !index || index->settings() != settings) {
        index.emplace(std::move(settings), readIndexFile);
        index->report();
    }
    return *index;
}

} // namespace

QImage ThemeIcons::image(const QString& name, int side) {
    // Many items show one icon (every file of a type, every application without an icon of its
    // own): each is looked up and read once per size and theme.
    static KeptImages<std::tuple<IconThemeSettings, QString, int>> kept(maxKeptBytes, maxKeptIcons);
    const IconThemeIndex& index = currentIndex();
    return kept.get(std::tuple(index.settings(), name, side), [&] {
        const auto path = index.find(name.toStdString(), side);
        if (!path) {
            return QImage();
        }
        QFile file(QString::fromStdString(path->string()));
        return file.open(QIODevice::ReadOnly) ? DesktopImages::readIcon(file, side) : QImage();
    });
}

} // namespace korvane
