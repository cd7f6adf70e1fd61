#include "Platform/ThemeIcons.hpp"

#include "Platform/DesktopImages.hpp"
#include "Platform/KeptImages.hpp"

#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace korvane {
namespace {

// A theme's index is a few tens of kilobytes (hicolor's, the largest installed, about 55 KB): a file
// is read no further than this.
constexpr qint64 maxIndexBytes = 256 * 1024;
// Themes inherit along short chains; a longer or looping one is cut here.
constexpr int maxThemes = 16;
// Icons read are kept up to these bounds (names not found count too), then let go all at once.
constexpr qsizetype maxKeptBytes = 4 * 1024 * 1024;
constexpr std::size_t maxKeptIcons = 4096;
// What the lookup tries in each folder, in this order.
const char* const extensions[] = {"png", "svg", "xpm"};

struct ThemeDirectory {
    enum class Type { fixed, scalable, threshold };
    QString path; // within the theme's folder
    Type type = Type::threshold;
    int size = 0;
    int minSize = 0;
    int maxSize = 0;
    int threshold = 2;
    int scale = 1;

    // How many pixels `side` lies outside the sizes this folder holds: 0 when it holds that size.
    int distance(int side) const {
        switch (type) {
        case Type::fixed:
            return std::abs(size * scale - side);
        case Type::scalable:
            return side < minSize * scale ? minSize * scale - side
                                          : (side > maxSize * scale ? side - maxSize * scale : 0);
        case Type::threshold:
            break;
        }
        const int low = (size - threshold) * scale;
        const int high = (size + threshold) * scale;
        return side < low ? low - side : (side > high ? side - high : 0);
    }
};

struct Theme {
    QStringList inherits;
    std::vector<ThemeDirectory> directories;
};

using KeyFile = std::map<QString, std::map<QString, QString>>;

// The groups and keys of an index file, from its first maxIndexBytes.
KeyFile readKeyFile(const QString& path) {
    KeyFile groups;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return groups;
    }
    std::map<QString, QString>* group = nullptr;
    for (const QByteArray& raw : file.read(maxIndexBytes).split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            group = &groups[line.mid(1, line.size() - 2)];
            continue;
        }
        const auto equals = line.indexOf(u'=');
        if (group != nullptr && equals > 0 && !line.startsWith(u'#')) {
            (*group)[line.left(equals).trimmed()] = line.mid(equals + 1).trimmed();
        }
    }
    return groups;
}

QString value(const std::map<QString, QString>& group, const QString& key) {
    const auto it = group.find(key);
    return it == group.end() ? QString() : it->second;
}

int number(const std::map<QString, QString>& group, const QString& key, int fallback) {
    bool ok = false;
    const int read = value(group, key).toInt(&ok);
    return ok ? read : fallback;
}

// A name that stays one file or folder name wherever it is joined to a folder.
bool isPlainName(const QString& name) {
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
           !name.contains(QChar(0));
}

ThemeDirectory directory(const QString& path, const std::map<QString, QString>& group) {
    ThemeDirectory d;
    d.path = path;
    const QString type = value(group, QStringLiteral("Type"));
    d.type = type == u"Fixed"      ? ThemeDirectory::Type::fixed
             : type == u"Scalable" ? ThemeDirectory::Type::scalable
                                   : ThemeDirectory::Type::threshold;
    d.size = number(group, QStringLiteral("Size"), 0);
    d.minSize = number(group, QStringLiteral("MinSize"), d.size);
    d.maxSize = number(group, QStringLiteral("MaxSize"), d.size);
    d.threshold = number(group, QStringLiteral("Threshold"), 2);
    d.scale = std::max(1, number(group, QStringLiteral("Scale"), 1));
    return d;
}

// The theme as the first of the folders holding its index describes it.
std::optional<Theme> readTheme(const QString& name, const QStringList& folders) {
    for (const QString& folder : folders) {
        const QString index = folder + u'/' + name + QStringLiteral("/index.theme");
        if (!QFileInfo(index).isFile()) {
            continue;
        }
        const KeyFile groups = readKeyFile(index);
        const auto main = groups.find(QStringLiteral("Icon Theme"));
        if (main == groups.end()) {
            return std::nullopt;
        }
        Theme theme;
        theme.inherits = value(main->second, QStringLiteral("Inherits")).split(u',', Qt::SkipEmptyParts);
        const QString listed = value(main->second, QStringLiteral("Directories")) + u',' +
                               value(main->second, QStringLiteral("ScaledDirectories"));
        for (const QString& entry : listed.split(u',', Qt::SkipEmptyParts)) {
            const QString path = entry.trimmed();
            if (const auto group = groups.find(path); group != groups.end() && !path.contains(u"..")) {
                theme.directories.push_back(directory(path, group->second));
            }
        }
        return theme;
    }
    return std::nullopt;
}

// The theme's index, read once: a theme's index changes only when the theme is installed again.
const std::optional<Theme>& loadTheme(const QString& name, const QStringList& folders) {
    static std::map<std::pair<QString, QStringList>, std::optional<Theme>> read;
    const auto key = std::pair(name, folders);
    if (const auto it = read.find(key); it != read.end()) {
        return it->second;
    }
    return read.emplace(key, readTheme(name, folders)).first->second;
}

// The file of `name` in the theme's folders nearest `side`: folders are tried by their distance
// from it, so the first that holds the icon is the best. A theme lists hundreds of folders of which
// few exist: a missing one costs one look, not one a file type.
std::optional<QString> lookIn(const QString& themeName, const Theme& theme, const QString& name, int side,
                              const QStringList& folders) {
    QStringList themeFolders;
    for (const QString& folder : folders) {
        if (QFileInfo(folder + u'/' + themeName).isDir()) {
            themeFolders.push_back(folder + u'/' + themeName + u'/');
        }
    }
    std::vector<const ThemeDirectory*> byDistance;
    for (const auto& d : theme.directories) {
        byDistance.push_back(&d);
    }
    std::stable_sort(byDistance.begin(), byDistance.end(),
                     [side](const auto* a, const auto* b) { return a->distance(side) < b->distance(side); });
    for (const auto* d : byDistance) {
        for (const QString& folder : themeFolders) {
            const QString directory = folder + d->path + u'/';
            if (!QFileInfo(directory).isDir()) {
                continue;
            }
            for (const char* extension : extensions) {
                const QString file = directory + name + u'.' + QLatin1String(extension);
                if (QFileInfo(file).isFile()) {
                    return file;
                }
            }
        }
    }
    return std::nullopt;
}

// The file for `name` nearest `side` pixels: the user's theme, each theme it inherits (depth first),
// hicolor, then the unthemed folders.
std::optional<QString> themeFile(const QString& name, int side) {
    if (!isPlainName(name)) {
        return std::nullopt;
    }
    const QStringList folders = QIcon::themeSearchPaths();
    QStringList pending{QIcon::themeName(), QIcon::fallbackThemeName(), QStringLiteral("hicolor")};
    QStringList seen;
    while (!pending.isEmpty() && seen.size() < maxThemes) {
        const QString themeName = pending.takeFirst();
        if (!isPlainName(themeName) || seen.contains(themeName)) {
            continue;
        }
        seen.push_back(themeName);
        const auto& theme = loadTheme(themeName, folders);
        if (!theme) {
            continue;
        }
        if (auto file = lookIn(themeName, *theme, name, side, folders)) {
            return file;
        }
        QStringList parents;
        for (const QString& parent : theme->inherits) {
            parents.push_back(parent.trimmed());
        }
        pending = parents + pending;
    }
    for (const QString& folder : QIcon::fallbackSearchPaths()) {
        for (const char* extension : extensions) {
            const QString file = folder + u'/' + name + u'.' + QLatin1String(extension);
            if (QFileInfo(file).isFile()) {
                return file;
            }
        }
    }
    return std::nullopt;
}

} // namespace

QImage ThemeIcons::image(const QString& name, int side) {
    // Many items show one icon (every file of a type, every application without an icon of its
    // own): each is looked up and read once per size and theme.
    static KeptImages<std::tuple<QStringList, QString, int>> kept(maxKeptBytes, maxKeptIcons);
    auto key = std::tuple(QStringList{QIcon::themeName(), QIcon::fallbackThemeName()} +
                              QIcon::themeSearchPaths() + QIcon::fallbackSearchPaths(),
                          name, side);
    return kept.get(std::move(key), [&] {
        const auto path = themeFile(name, side);
        if (!path) {
            return QImage();
        }
        QFile file(*path);
        return file.open(QIODevice::ReadOnly) ? DesktopImages::readIcon(file, side) : QImage();
    });
}

} // namespace korvane
