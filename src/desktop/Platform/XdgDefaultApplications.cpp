#include "Platform/XdgDefaultApplications.hpp"

#include "Foundation/Text.hpp"

#include <QMimeDatabase>
#include <algorithm>
#include <set>

namespace korvane {
namespace {

constexpr std::string_view desktopSuffix = ".desktop";

// The type of what is no regular file, as the shared MIME database names it; empty for a regular file.
QString specialFileType(std::filesystem::file_type type) {
    switch (type) {
    case std::filesystem::file_type::directory:
        return QStringLiteral("inode/directory");
    case std::filesystem::file_type::fifo:
        return QStringLiteral("inode/fifo");
    case std::filesystem::file_type::socket:
        return QStringLiteral("inode/socket");
    case std::filesystem::file_type::character:
        return QStringLiteral("inode/chardevice");
    case std::filesystem::file_type::block:
        return QStringLiteral("inode/blockdevice");
    default:
        return {};
    }
}

} // namespace

std::vector<std::string> XdgDefaultApplications::mimeTypes(const Url& url) {
    if (!url.isFileUrl()) {
        const std::string scheme = asciiLowercased(url.scheme());
        return scheme.empty() ? std::vector<std::string>{} : std::vector{"x-scheme-handler/" + scheme};
    }
    // What a stat says, and the name: the contents are never read.
    std::error_code error;
    const auto status = std::filesystem::status(url.filePath(), error);
    if (error || !std::filesystem::exists(status)) {
        return {};
    }
    const QMimeDatabase database;
    const QString special = specialFileType(status.type());
    const QMimeType type = special.isEmpty() ? database.mimeTypeForFile(QString::fromStdString(url.path()),
                                                                        QMimeDatabase::MatchExtension)
                                             : database.mimeTypeForName(special);
    std::vector<std::string> types{type.name().toStdString()};
    for (const QString& ancestor : type.allAncestors()) {
        types.push_back(ancestor.toStdString());
    }
    return types;
}

const DesktopEntry* XdgDefaultApplications::installed(const std::string& desktopId) const {
    if (desktopId.size() > maxIdLength || !desktopId.ends_with(desktopSuffix)) {
        return nullptr;
    }
    // The index knows "vendor/app.desktop" as "vendor-app", and for each ID only the first
    // folder's entry, none when that one is hidden.
    const auto* item =
        entries_.byId(std::string_view(desktopId).substr(0, desktopId.size() - desktopSuffix.size()));
    return item != nullptr ? &item->entry : nullptr;
}

std::optional<DesktopEntry> XdgDefaultApplications::handler(const std::string& mimeType) const {
    for (const auto& list : lists_) {
        for (const auto& id : list.defaults(mimeType)) {
            if (const auto* entry = installed(id)) {
                return *entry;
            }
        }
    }
    // A removal in one list applies to its own and every later (less important) list.
    std::set<std::string, std::less<>> removed;
    for (const auto& list : lists_) {
        removed.insert(list.removed(mimeType).begin(), list.removed(mimeType).end());
        for (const auto& id : list.added(mimeType)) {
            if (!removed.contains(id)) {
                if (const auto* entry = installed(id)) {
                    return *entry;
                }
            }
        }
    }
    // Any installed entry that names the type, in the order the folders were read.
    for (const auto& item : entries_.items()) {
        const auto& types = item.entry.mimeTypes();
        if (std::find(types.begin(), types.end(), mimeType) != types.end() &&
            !removed.contains(item.id + std::string(desktopSuffix))) {
            return item.entry;
        }
    }
    return std::nullopt;
}

std::optional<std::vector<std::vector<std::string>>>
XdgDefaultApplications::commandLinesOpening(const Url& url) const {
    for (const auto& type : mimeTypes(url)) {
        if (const auto entry = handler(type)) {
            return entry->runsInTerminal() ? std::nullopt : entry->commandLines({url});
        }
    }
    return std::nullopt;
}

} // namespace korvane
