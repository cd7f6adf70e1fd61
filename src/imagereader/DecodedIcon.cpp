#include "DecodedIcon.hpp"

#include <QBuffer>
#include <QImageReader>

namespace korvane::imagereader {
namespace {

bool withinPixelBound(const QSize& size) {
    return static_cast<double>(size.width()) * size.height() <= maxPixelCount;
}

} // namespace

DecodedIcon decodeIcon(const QByteArray& bytes, int side) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The header first: an image it says is too large is refused before any pixel is decoded.
    DecodedIcon icon{Status::notAnImage, {}, reader.size()};
    if (icon.named.isEmpty()) {
        return icon;
    }
    if (!withinPixelBound(icon.named)) {
        icon.status = Status::tooManyPixels;
        return icon;
    }
    // A drawing (SVG) is drawn at the size shown, whatever size it names.
    const bool drawing = reader.format().startsWith("svg");
    if (drawing || icon.named.width() > side || icon.named.height() > side) {
        // Readers that can (PNG, JPEG, SVG) decode straight to this size, never holding the full image.
        reader.setScaledSize(icon.named.scaled(side, side, Qt::KeepAspectRatio).expandedTo({1, 1}));
    }
    // One frame: the first of an animation is its icon.
    QImage image = reader.read();
    if (image.isNull()) {
        return icon;
    }
    // Some formats decode more than their header names (a GIF's frame on a larger screen, an icon
    // directory naming a small image around a large PNG): what was decoded is bounded again, and
    // only an image of the drawn size is kept.
    if (!withinPixelBound(image.size())) {
        icon.status = Status::tooManyPixels;
        return icon;
    }
    if (image.width() > side || image.height() > side) {
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // Pixels as korvane draws them; from a palette the conversion is exact, never dithered.
    icon.image = image.convertToFormat(QImage::Format_ARGB32);
    icon.status = icon.image.isNull() ? Status::notAnImage : Status::done;
    return icon;
}

} // namespace korvane::imagereader
