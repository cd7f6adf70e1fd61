#pragma once

#include "Foundation/Url.hpp"
#include "Platform/DesktopEntry.hpp"
#include "Platform/DesktopEntryIndex.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

// Which application opens a document or link by default, as the XDG MIME applications rules
// decide: the "[Default Applications]" of the mimeapps.list files (the user's before the
// system's, desktop-specific lists first), then their added associations, then any installed
// desktop entry whose MimeType lists the type; removed associations are honoured throughout.
// The installed entries are the index the entry reader keeps, so a lookup walks no folder and
// touches no entry file; only the lists are read, each from its first maxListBytes.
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

    // A real mimeapps.list holds some hundred lines, a few KiB: a quarter of a MiB is far past any,
    // and small enough that the main thread reads and scans it at a click without a stall.
    static constexpr std::size_t maxListBytes = 256 * 1024;
    // The longest desktop file ID an indexed entry can have: a file name of up to 255 bytes in each
    // of the walk's levels, joined by '-'. A longer ID names nothing installed.
    static constexpr std::size_t maxIdLength = DesktopEntryIndex::maxDepth * 256;

    // `entries` are the installed entries; they must outlive this object.
    XdgDefaultApplications(Folders folders, const DesktopEntryIndex& entries)
        : folders_(std::move(folders)), entries_(entries) {}
    // The folders from the XDG environment variables, with the XDG base-directory defaults.
    static XdgDefaultApplications fromEnvironment(const DesktopEntryIndex& entries);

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
    // The installed, visible entry with that desktop file ID ("vendor-app.desktop").
    const DesktopEntry* installed(const std::string& desktopId) const;

    Folders folders_;
    const DesktopEntryIndex& entries_;
};

} // namespace korvane
