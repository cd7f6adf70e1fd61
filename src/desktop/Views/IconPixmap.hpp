#pragma once

#include "Platform/Image.hpp"

#include <QPixmap>

namespace korvane {

// `image` fitted into a square of `side` points (keeping its aspect) at `devicePixelRatio` device
// pixels per point, the pixmap marked with that ratio: drawn into the square, each of its pixels
// lands on one of the screen's, so an icon stays as sharp as the screen shows it. The null pixmap
// for an image Qt does not hold, or an empty one.
QPixmap iconPixmap(const Image& image, int side, double devicePixelRatio);

} // namespace korvane
