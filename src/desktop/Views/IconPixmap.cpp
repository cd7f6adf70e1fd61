/*
 * Scales an icon straight to device pixels, so that painting it needs no second scaling.
 */
#include "Views/IconPixmap.hpp"

#include "Platform/DesktopImages.hpp"

#include <cmath>

namespace korvane {

QPixmap iconPixmap(const Image& image, int side, double devicePixelRatio) {
    const auto* source = dynamic_cast<const QtImage*>(image.representation());
    if (source == nullptr || source->image().isNull()) {
        return {};
    }
    // A side of 24 at ratio 1.5 gives 36 pixels, which the ratio set below makes 24 points wide
    // again.
    const int pixels = static_cast<int>(std::lround(side * devicePixelRatio));
    QPixmap pixmap = QPixmap::fromImage(
        source->image().scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

} // namespace korvane
