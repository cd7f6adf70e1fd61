#include "Platform/DesktopImages.hpp"

#include "Views/SymbolGlyph.hpp"

#include <QBuffer>
#include <limits>

namespace korvane {
namespace {

// Pixels per side of a symbol's image: enough for the largest magnified dock icon on a 2x screen.
constexpr int symbolSide = 256;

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
    return fromQImage(symbolImage(name, symbolSide));
}

} // namespace korvane
