/*
 * Picks the first link format present on a drag and turns it into URLs. A URI list is returned as
 * Qt parsed it, while the two browser formats are split into lines, stripped of titles and
 * filtered; a format that yields nothing does not fall through to the next.
 */
#include "Platform/DropMimeData.hpp"

#include <QMimeData>
#include <QStringList>
#include <algorithm>

namespace korvane {
namespace {

QList<QUrl> validUrls(const QStringList& texts) {
    QList<QUrl> urls;
    for (const QString& text : texts) {
        // Trimming removes the carriage return a CRLF line keeps after the split. A bare word can
        // parse as a valid relative URL, hence the scheme test.
        const QUrl url(text.trimmed(), QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty()) {
            urls.push_back(url);
        }
    }
    return urls;
}

// Every other line from the first: the URLs of URL-and-title pairs.
QStringList everyOtherLine(const QString& text) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    QStringList picked;
    for (qsizetype i = 0; i < lines.size(); i += 2) {
        picked.push_back(lines[i]);
    }
    return picked;
}

} // namespace

QList<QUrl> DropMimeData::urls(const QMimeData& mime) {
    if (mime.hasUrls()) {
        return mime.urls();
    }
    if (mime.hasFormat(QStringLiteral("_NETSCAPE_URL"))) {
        return validUrls(everyOtherLine(QString::fromUtf8(mime.data(QStringLiteral("_NETSCAPE_URL")))));
    }
    if (mime.hasFormat(QStringLiteral("text/x-moz-url"))) {
        const QByteArray data = mime.data(QStringLiteral("text/x-moz-url"));
        // Halving the byte count gives UTF-16 units and leaves out an odd last byte. A byte order
        // mark left in front would spoil the first URL's scheme.
        QString text =
            QString::fromUtf16(reinterpret_cast<const char16_t*>(data.constData()), data.size() / 2);
        return validUrls(everyOtherLine(text.remove(QChar(0xFEFF))));
    }
    return {};
}

bool DropMimeData::carriesFiles(const QMimeData& mime) {
    const QList<QUrl> found = urls(mime);
    return std::any_of(found.begin(), found.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

} // namespace korvane
