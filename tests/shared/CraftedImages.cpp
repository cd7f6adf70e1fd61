/*
 * Builds encoded image files in memory, each returned as bytes with no state kept between calls.
 * PNG and progressive JPEG pictures go through Qt's image writers, while the GIF, BMP, ICO and
 * header-only PNG are laid out byte by byte, so the size a header names need not match the pixel
 * data behind it. The results can be nested: a PNG can be wrapped as an icon, and bytes turned
 * into a data URI can be put in an SVG as an image reference.
 */
#include "CraftedImages.hpp"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <algorithm>
#include <cstddef>

namespace korvane::test {
namespace {

// Writes the low `width` bytes of `value`, lowest first: 300 in two bytes gives 0x2C, 0x01. Higher
// bytes are dropped, and `width` must not pass 4, as a shift by 32 or more is undefined.
void appendLittleEndian(ImageBytes& bytes, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// Gives empty bytes when Qt cannot write the format, for instance when its plugin is absent, so a
// caller has to check for that.
ImageBytes encoded(const QImage& image, const char* format, bool progressive = false) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(image)) {
        return {};
    }
    return ImageBytes(data.begin(), data.end());
}

void appendBigEndian(ImageBytes& bytes, std::uint32_t value) {
    for (int i = 3; i >= 0; --i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// The CRC-32 that PNG chunks end with, over the chunk's type and data.
std::uint32_t pngCrc(const std::uint8_t* bytes, std::size_t count) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) {
            // The subtraction gives all ones when the low bit is set and zero otherwise, so the
            // polynomial is applied only when a 1 is shifted out.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

QImage solid(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    return image;
}

// `count` pixels of colour 0 as GIF image data: 3-bit LZW codes, a clear code before every two
// pixels so that the code width never grows, in sub-blocks of at most 255 bytes.
ImageBytes gifPixels(int count) {
    // With a smallest code size of 2, codes 0 to 3 are colours, 4 clears and 5 ends. The first
    // free entry is 6, and two pixels after a clear add just that one, so the table never fills
    // the 3-bit range.
    constexpr int clear = 4;
    constexpr int end = 5;
    std::vector<int> codes;
    for (int i = 0; i < count; i += 2) {
        codes.insert(codes.end(), {clear, 0});
        if (i + 1 < count) {
            codes.push_back(0);
        }
    }
    codes.push_back(end);
    ImageBytes packed;
    unsigned bits = 0;
    int pending = 0;
    for (const int code : codes) {
        bits |= static_cast<unsigned>(code) << pending;
        // Codes are packed from the low bit up. At most 7 bits wait before a code adds 3, so no
        // code completes more than one byte. Three pixels give codes 4, 0, 0, 4, 0, 5, packed as
        // 0x04, 0x88, 0x02.
        for (pending += 3; pending >= 8; pending -= 8, bits >>= 8) {
            packed.push_back(static_cast<std::uint8_t>(bits));
        }
    }
    if (pending > 0) {
        packed.push_back(static_cast<std::uint8_t>(bits));
    }
    ImageBytes data{2}; // the smallest code size
    // Each sub-block starts with its length in one byte: 300 packed bytes become blocks of 255 and
    // 45.
    for (std::size_t i = 0; i < packed.size(); i += 255) {
        const std::size_t length = std::min<std::size_t>(255, packed.size() - i);
        data.push_back(static_cast<std::uint8_t>(length));
        data.insert(data.end(), packed.begin() + static_cast<std::ptrdiff_t>(i),
                    packed.begin() + static_cast<std::ptrdiff_t>(i + length));
    }
    // A sub-block of length zero ends the image data.
    data.push_back(0);
    return data;
}

} // namespace

ImageBytes solidPng(int width, int height) {
    return encoded(solid(width, height), "png");
}

// Names a size without holding any pixels: the IDAT chunk is empty and no IEND follows, so the
// file stays tiny whatever the width and height.
ImageBytes pngNaming(int width, int height) {
    ImageBytes bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto appendChunk = [&bytes](const char* type, const ImageBytes& data) {
        appendBigEndian(bytes, static_cast<std::uint32_t>(data.size()));
        // Taken after the length field, because the checksum covers the chunk's type and data but
        // not its length.
        const std::size_t start = bytes.size();
        bytes.insert(bytes.end(), type, type + 4);
        bytes.insert(bytes.end(), data.begin(), data.end());
        appendBigEndian(bytes, pngCrc(bytes.data() + start, bytes.size() - start));
    };
    ImageBytes header;
    appendBigEndian(header, static_cast<std::uint32_t>(width));
    appendBigEndian(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, no interlace
    appendChunk("IHDR", header);
    appendChunk("IDAT", {});
    return bytes;
}

// The screen size is only written in the header; the pixel data grows with `frame` squared and is
// repeated for each of the `frames`. `frame` must stay at or below 46340 for the square to fit an
// int.
ImageBytes gifOnScreen(int screenWidth, int screenHeight, int frame, int frames) {
    ImageBytes bytes{'G', 'I', 'F', '8', '9', 'a'};
    appendLittleEndian(bytes, static_cast<std::uint32_t>(screenWidth), 2);
    appendLittleEndian(bytes, static_cast<std::uint32_t>(screenHeight), 2);
    bytes.insert(bytes.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255}); // two colours: black, white
    const ImageBytes pixels = gifPixels(frame * frame);
    for (int i = 0; i < frames; ++i) {
        bytes.insert(bytes.end(), {0x21, 0xF9, 4, 0, 10, 0, 0, 0}); // shown 0.1 s
        bytes.insert(bytes.end(), {0x2C, 0, 0, 0, 0});
        appendLittleEndian(bytes, static_cast<std::uint32_t>(frame), 2);
        appendLittleEndian(bytes, static_cast<std::uint32_t>(frame), 2);
        bytes.push_back(0);
        bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    }
    bytes.push_back(0x3B);
    return bytes;
}

ImageBytes icoAround(const ImageBytes& png, int side) {
    ImageBytes bytes{0, 0, 1, 0, 1, 0};
    // A side of 256 wraps to 0, which is how an icon entry states 256.
    const auto named = static_cast<std::uint8_t>(side);
    bytes.insert(bytes.end(), {named, named, 0, 0, 1, 0, 32, 0});
    appendLittleEndian(bytes, static_cast<std::uint32_t>(png.size()), 4);
    // 22 is the 6-byte file header plus the 16-byte entry.
    appendLittleEndian(bytes, 22, 4); // the image follows the one entry
    bytes.insert(bytes.end(), png.begin(), png.end());
    return bytes;
}

ImageBytes rleBmp(int side) {
    ImageBytes rows;
    for (int y = 0; y < side; ++y) {
        // A run's length is one byte, so a row of 300 pixels takes two runs, 255 and 45, both of
        // colour 0.
        for (int left = side; left > 0; left -= 255) {
            rows.insert(rows.end(), {static_cast<std::uint8_t>(std::min(left, 255)), 0});
        }
        rows.insert(rows.end(), {0, 0}); // end of the row
    }
    rows.insert(rows.end(), {0, 1}); // end of the image
    // File header, info header and two palette entries of 4 bytes, 62 in all; this is also the
    // offset at which the rows start.
    constexpr std::uint32_t headers = 14 + 40 + 2 * 4;
    ImageBytes bytes{'B', 'M'};
    appendLittleEndian(bytes, headers + static_cast<std::uint32_t>(rows.size()), 4);
    appendLittleEndian(bytes, 0, 4);
    appendLittleEndian(bytes, headers, 4);
    appendLittleEndian(bytes, 40, 4);
    appendLittleEndian(bytes, static_cast<std::uint32_t>(side), 4);
    appendLittleEndian(bytes, static_cast<std::uint32_t>(side), 4);
    appendLittleEndian(bytes, 1, 2); // planes
    appendLittleEndian(bytes, 8, 2); // bits a pixel
    appendLittleEndian(bytes, 1, 4); // run-length encoded
    appendLittleEndian(bytes, static_cast<std::uint32_t>(rows.size()), 4);
    appendLittleEndian(bytes, 2835, 4);
    appendLittleEndian(bytes, 2835, 4);
    appendLittleEndian(bytes, 2, 4); // colours used
    appendLittleEndian(bytes, 0, 4);
    // Palette entries are stored blue, green, red, then a zero byte, so colour 0 is the same blue
    // that `solid` paints.
    bytes.insert(bytes.end(), {200, 120, 40, 0, 255, 255, 255, 0});
    bytes.insert(bytes.end(), rows.begin(), rows.end());
    return bytes;
}

ImageBytes progressiveJpeg(int side) {
    return encoded(solid(side, side), "jpeg", true);
}

// Every image covers the same 16 by 16 square. An href is inserted as it stands, so it must
// already be valid inside a quoted XML attribute.
ImageBytes svgOfImages(const std::vector<std::string>& hrefs) {
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
                      R"(width="16" height="16">)";
    for (const std::string& href : hrefs) {
        svg += R"(<image x="0" y="0" width="16" height="16" xlink:href=")" + href + R"("/>)";
    }
    svg += "</svg>";
    return ImageBytes(svg.begin(), svg.end());
}

std::string dataUri(const std::string& type, const ImageBytes& bytes) {
    const QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    return "data:" + type + ";base64," + data.toBase64().toStdString();
}

} // namespace korvane::test
