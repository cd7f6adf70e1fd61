#include "Platform/DesktopImages.hpp"

#include "Foundation/FileIO.hpp"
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

Size pixels(const QSize& size) {
    return {static_cast<double>(size.width()), static_cast<double>(size.height())};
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

QImage DesktopImages::readIcon(QIODevice& device, int side) {
    QImageReader reader(&device);
    // The header first: an image it says is too large is refused before any pixel is decoded.
    const QSize named = reader.size();
    if (named.isEmpty() || !withinPixelBound(pixels(named))) {
        return {};
    }
    // A drawing (SVG) is drawn at the size shown, whatever size it names.
    const bool drawing = reader.format().startsWith("svg");
    if (drawing || named.width() > side || named.height() > side) {
        // Readers that can (PNG, JPEG, SVG) decode straight to this size, never holding the full image.
        reader.setScaledSize(named.scaled(side, side, Qt::KeepAspectRatio).expandedTo({1, 1}));
    }
    // One frame: the first of an animation is its icon.
    QImage image = reader.read();
    // Some formats decode more than their header names (a GIF's frame on a larger screen, an icon
    // directory naming a small image around a large PNG): what was decoded is bounded again, and
    // only an image of the drawn size is kept.
    if (image.isNull() || !withinPixelBound(pixels(image.size()))) {
        return {};
    }
    if (image.width() > side || image.height() > side) {
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

void DesktopImages::readImageFile(const std::filesystem::path& file, ImageFileCompletion completion) const {
    loop_.post([file, completion = std::move(completion)] {
        ImageFile read;
        try {
            const std::string text = readFile(file);
            read.bytes = Bytes(text.begin(), text.end());
        } catch (const FileError&) {
            completion(read);
            return;
        }
        QBuffer buffer;
        if (!openOver(buffer, read.bytes)) {
            read.verdict = ImageFile::Verdict::notAnImage;
            completion(read);
            return;
        }
        QImageReader reader(&buffer);
        const QSize named = reader.size();
        read.pixelSize = pixels(named);
        if (named.isEmpty()) {
            read.verdict = ImageFile::Verdict::notAnImage;
        } else if (!withinPixelBound(read.pixelSize)) {
            read.verdict = ImageFile::Verdict::tooManyPixels;
        } else {
            buffer.seek(0);
            QImage image = readIcon(buffer);
            read.verdict = image.isNull() ? ImageFile::Verdict::tooManyPixels : ImageFile::Verdict::image;
            read.image = fromQImage(std::move(image));
        }
        completion(read);
    });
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
