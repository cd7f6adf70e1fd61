#pragma once

#include "Foundation/Url.hpp"
#include "Platform/DesktopEntry.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

// Which application opens a document or link by default, as the XDG MIME applications rules
// decide: the "[Default Applications]" of the mimeapps.list files (the user's before the
// system's, desktop-specific lists first), then their added associations, then any installed
// desktop entry whose MimeType lists the type; removed associations are honoured throughout.
class XdgDefaultApplications {
public:
    struct Folders {
        std::filesystem::path configHome;
        std::vector<std::filesystem::path> configDirs;
        std::filesystem::path dataHome;
        std::vector<std::filesystem::path> dataDirs;
        // $XDG_CURRENT_DESKTOP, lower-cased, in order.
        std::vector<std::string> desktops;
    };

    explicit XdgDefaultApplications(Folders folders) : folders_(std::move(folders)) {}
    // The folders from the XDG environment variables, with the XDG base-directory defaults.
    static XdgDefaultApplications fromEnvironment();

    // The MIME types a URL may be opened as, the most specific first: "x-scheme-handler/SCHEME"
    // for a link; a file's type (from its content and name), then the types it derives from.
    // Empty for a file that does not exist.
    static std::vector<std::string> mimeTypes(const Url& url);

    // The entry that opens `mimeType`; nullopt when no installed application takes it.
    std::optional<DesktopEntry> handler(const std::string& mimeType) const;
    // The command lines that open `url` with the handler of its most specific type that has one
    // (never through a shell); nullopt when no handler exists, or when it cannot take this URL or
    // needs a terminal.
    std::optional<std::vector<std::vector<std::string>>> commandLinesOpening(const Url& url) const;

private:
    std::vector<std::filesystem::path> mimeappsLists() const;
    std::vector<std::filesystem::path> applicationFolders() const;
    // The installed, visible entry with that desktop file ID.
    std::optional<DesktopEntry> installed(const std::string& desktopId) const;

    Folders folders_;
};

} // namespace korvane
