#pragma once

#include "Foundation/Url.hpp"
#include "Platform/DesktopEntry.hpp"
#include "Platform/DesktopEntryIndex.hpp"
#include "Platform/MimeappsList.hpp"

#include <optional>
#include <string>
#include <vector>

namespace korvane {

// Which application opens a document or link by default, as the XDG MIME applications rules
// decide: the "[Default Applications]" of the mimeapps.list files (the user's before the
// system's, desktop-specific lists first), then their added associations, then any installed
// desktop entry whose MimeType lists the type; removed associations are honoured throughout.
// The lists are those MimeappsLists keeps parsed and the installed entries the index the entry
// reader keeps, so a lookup reads no file and walks no folder.
class XdgDefaultApplications {
public:
    // The longest desktop file ID an indexed entry can have: a file name of up to 255 bytes in each
    // of the walk's levels, joined by '-'. A longer ID names nothing installed.
    static constexpr std::size_t maxIdLength = DesktopEntryIndex::maxDepth * 256;

    // `lists`, the most important first, and `entries` must outlive this object.
    XdgDefaultApplications(const std::vector<MimeappsList>& lists, const DesktopEntryIndex& entries)
        : lists_(lists), entries_(entries) {}

    // The MIME types a URL may be opened as, the most specific first: "x-scheme-handler/SCHEME"
    // for a link; for a file, the type its name says (a folder, FIFO, socket or device: what it
    // is), then the types that one derives from. The file itself is never opened: it may be a FIFO
    // or lie on a file system that never answers. Empty for a file that does not exist.
    static std::vector<std::string> mimeTypes(const Url& url);

    // The entry that opens `mimeType`; nullopt when no installed application takes it.
    std::optional<DesktopEntry> handler(const std::string& mimeType) const;
    // The command lines that open `url` with the handler of its most specific type that has one
    // (never through a shell); nullopt when no handler exists, or when it cannot take this URL or
    // needs a terminal.
    std::optional<std::vector<std::vector<std::string>>> commandLinesOpening(const Url& url) const;

private:
    // The installed, visible entry with that desktop file ID ("vendor-app.desktop").
    const DesktopEntry* installed(const std::string& desktopId) const;

    const std::vector<MimeappsList>& lists_;
    const DesktopEntryIndex& entries_;
};

} // namespace korvane
