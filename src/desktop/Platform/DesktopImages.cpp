#include "Platform/DesktopImages.hpp"

#include <QBuffer>
#include <QIcon>
#include <QStringList>
#include <limits>
#include <map>

namespace korvane {
namespace {

// Pixels per side for a themed icon: enough for the largest magnified dock icon on a 2x screen.
constexpr int symbolSide = 256;

// The desktop icon theme's standard names for the symbols the docks use, best first; a symbol
// without a counterpart there has no image on this desktop.
const std::map<std::string, QStringList>& themeNames() {
    static const std::map<std::string, QStringList> names = {
        // A web link: the web's own icon, whichever the theme has.
        {"link.circle.fill", {"web-browser", "applications-internet", "text-html"}},
        {"square.grid.2x2", {"folder"}},
        {"clock", {"appointment-soon"}},
        {"tray.full", {"folder-drag-accept"}},
        {"square.on.square", {"user-desktop"}},
        {"plus.app", {"list-add"}},
        {"dock.rectangle", {"view-app-grid", "user-desktop"}},
    };
    return names;
}

} // namespace

Image DesktopImages::fromQImage(QImage image) {
    if (image.isNull()) {
        return Image();
    }
    return Image(std::make_shared<QtImage>(std::move(image)));
}

std::optional<Image> DesktopImages::decode(const Bytes& bytes) const {
    QImage image;
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
        !image.loadFromData(bytes.data(), static_cast<int>(bytes.size()))) {
        return std::nullopt;
    }
    return fromQImage(std::move(image));
}

std::optional<Bytes> DesktopImages::pngData(const Image& image) const {
    const auto* qt = dynamic_cast<const QtImage*>(image.representation());
    if (qt == nullptr) {
        return std::nullopt;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!qt->image().save(&buffer, "PNG")) {
        return std::nullopt;
    }
    return Bytes(png.begin(), png.end());
}

Image DesktopImages::systemSymbol(const std::string& name) const {
    const auto it = themeNames().find(name);
    if (it == themeNames().end()) {
        return Image();
    }
    for (const QString& themeName : it->second) {
        const QIcon icon = QIcon::fromTheme(themeName);
        if (!icon.isNull()) {
            return fromQImage(icon.pixmap(symbolSide, symbolSide).toImage());
        }
    }
    return Image();
}

} // namespace korvane
