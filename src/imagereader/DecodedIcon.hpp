#pragma once

#include "ImageReaderWire.hpp"

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace korvane::imagereader {

// An image from outside as korvane draws it.
struct DecodedIcon {
    Status status = Status::notAnImage;
    // With `done`: ARGB32 (straight alpha), at most `side` pixels on its longest side.
    QImage image;
    // The size the image's header named, when it named one.
    QSize named;
};

// The first frame of the image `bytes` hold, refused past maxPixelCount by its header and again as
// decoded, and kept no larger than `side` pixels on its longest side.
DecodedIcon decodeIcon(const QByteArray& bytes, int side);

} // namespace korvane::imagereader
