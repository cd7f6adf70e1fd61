#include "Platform/DesktopImages.hpp"

#include "Views/SymbolGlyph.hpp"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <limits>

namespace korvane {
namespace {

// `buffer` opened for reading `bytes` where they are, without a copy; false when there are none or
// more than Qt can address.
bool openOver(QBuffer& buffer, const Bytes& bytes) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return false;
    }
    buffer.setData(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                           static_cast<qsizetype>(bytes.size())));
    return buffer.open(QIODevice::ReadOnly);
}

} // namespace

Image DesktopImages::fromQImage(QImage image) {
    if (image.isNull()) {
        return Image();
    }
    return Image(std::make_shared<QtImage>(std::move(image)));
}

int DesktopImages::largestIconPixels() {
    qreal scale = 1;
    for (const QScreen* screen : QGuiApplication::screens()) {
        scale = std::max(scale, screen->devicePixelRatio());
    }
    return static_cast<int>(std::ceil(largestIconSide * scale));
}

QImage DesktopImages::readIcon(QIODevice& device) {
    QImageReader reader(&device);
    // The header alone: an image whose size it does not tell cannot be bounded before decoding.
    const QSize size = reader.size();
    if (size.isEmpty() ||
        !withinPixelBound({static_cast<double>(size.width()), static_cast<double>(size.height())})) {
        return {};
    }
    const int side = largestIconPixels();
    if (size.width() > side || size.height() > side) {
        // Readers that can (PNG, JPEG) decode straight to this size, never holding the full image.
        reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio).expandedTo({1, 1}));
    }
    return reader.read();
}

std::optional<Size> DesktopImages::pixelSize(const Bytes& bytes) const {
    QBuffer buffer;
    if (!openOver(buffer, bytes)) {
        return std::nullopt;
    }
    const QSize size = QImageReader(&buffer).size();
    if (size.isEmpty()) {
        return std::nullopt;
    }
    return Size{static_cast<double>(size.width()), static_cast<double>(size.height())};
}

std::optional<Image> DesktopImages::decode(const Bytes& bytes) const {
    QBuffer buffer;
    if (!openOver(buffer, bytes)) {
        return std::nullopt;
    }
    QImage image = readIcon(buffer);
    if (image.isNull()) {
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
    return fromQImage(symbolImage(name, largestIconPixels()));
}

} // namespace korvane
