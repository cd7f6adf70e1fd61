#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Image files of few bytes and many pixels, made as a hostile icon file is, for the tests and the
// benchmarks that feed them to korvane. Each names in its header what Qt's reader reports as its
// size, which is not always the size it decodes to.
namespace korvane::test {

using ImageBytes = std::vector<std::uint8_t>;

// A PNG of width × height pixels of one opaque colour.
ImageBytes solidPng(int width, int height);
// The start of a PNG naming width × height pixels: its header chunk and an empty chunk of pixel
// data, all that a reader looks at before it decodes.
ImageBytes pngNaming(int width, int height);
// A GIF of `frames` frames of `frame` × `frame` pixels on a logical screen of `screenWidth` ×
// `screenHeight`: a few hundred bytes whose header Qt reads as the frame's size.
ImageBytes gifOnScreen(int screenWidth, int screenHeight, int frame, int frames = 1);
// An icon file whose one directory entry says `side` × `side` around `png`, whatever its size.
ImageBytes icoAround(const ImageBytes& png, int side);
// A run-length encoded 8-bit BMP of side × side pixels of one colour: 36 bytes a row.
ImageBytes rleBmp(int side);
// A progressive JPEG of side × side pixels of one colour.
ImageBytes progressiveJpeg(int side);
// An SVG of 16 × 16 that draws an `<image>` element for each of `hrefs` (data: URIs, files' paths),
// in their order, at 16 × 16: Qt's SVG module decodes each one whole, whatever size it is drawn at.
ImageBytes svgOfImages(const std::vector<std::string>& hrefs);
// `bytes` as a data: URI of the media type `type` ("image/gif").
std::string dataUri(const std::string& type, const ImageBytes& bytes);

} // namespace korvane::test
