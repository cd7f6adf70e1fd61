#pragma once

#include <QList>
#include <QUrl>

class QMimeData;

namespace korvane {

// The URLs of a drag, as file managers and browsers put them on it: a "text/uri-list", else
// "_NETSCAPE_URL" (a URL and its title on two lines), else "text/x-moz-url" (UTF-16 URL and title
// pairs). Titles are skipped, never read as URLs; lines that are no valid URL are dropped.
class DropMimeData {
public:
    static QList<QUrl> urls(const QMimeData& mime);
    // Whether some of those URLs name a local file.
    static bool carriesFiles(const QMimeData& mime);
};

} // namespace korvane
