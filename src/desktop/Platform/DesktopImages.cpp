#include "Platform/DesktopImages.hpp"

#include <QBuffer>
#include <QIcon>
#include <limits>
#include <map>

namespace korvane {
namespace {

// Pixels per side for a themed icon: enough for the largest magnified dock icon on a 2x screen.
constexpr int symbolSide = 256;

// The desktop icon theme's standard names for the symbols the docks use; a symbol without a
// counterpart there has no image on this desktop.
const std::map<std::string, QString>& themeNames() {
    static const std::map<std::string, QString> names = {
        {"link.circle.fill", "emblem-symbolic-link"},
        {"square.grid.2x2", "folder"},
        {"clock", "appointment-soon"},
        {"tray.full", "folder-drag-accept"},
        {"square.on.square", "user-desktop"},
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
    return fromQImage(QIcon::fromTheme(it->second).pixmap(symbolSide, symbolSide).toImage());
}

} // namespace korvane
