/*
 * Turns PNG bytes into RGBA images and back through libpng's simplified API, and makes plain
 * images for tests. Both decode and readImageFile end in decodeNow, which checks the pixel bound
 * before it allocates. When decoding later, decode queues the bytes, arrive stores their results,
 * and a repeated decode of the same bytes then finds them.
 */
#include "SimImages.hpp"

#include "Foundation/FileIO.hpp"

#include <png.h>
#include <utility>

namespace korvane {
namespace {

// A PNG reader over `bytes` that has read the header; false when they hold no PNG. The caller
// frees it.
bool beginRead(png_image& image, const Bytes& bytes) {
    // libpng requires a zeroed structure with the version set. Zeroing also lets the caller free
    // it after any outcome, even when empty bytes stop the read from starting.
    image = png_image{};
    image.version = PNG_IMAGE_VERSION;
    return !bytes.empty() && png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) &&
           image.width > 0 && image.height > 0;
}

} // namespace

SimImage::SimImage(int width, int height, std::vector<std::uint8_t> rgba, std::string origin)
    : width_(width), height_(height), rgba_(std::move(rgba)), origin_(std::move(origin)) {}

std::optional<Image> SimImages::decode(const Bytes& bytes) const {
    ++decodes;
    if (!decodesLater) {
        return decodeNow(bytes);
    }
    // A stored result may be nullopt, so bytes that failed to decode keep failing here without
    // being queued again.
    if (const auto known = arrived_.find(bytes); known != arrived_.end()) {
        return known->second;
    }
    waiting_.push_back(bytes);
    // The empty image means "not yet", while nullopt means the bytes cannot be decoded.
    return Image();
}

void SimImages::arrive() {
    // The queue is emptied as it is taken. Bytes asked for twice before this are in it twice, and
    // the second result replaces the first.
    for (const auto& bytes : std::exchange(waiting_, {})) {
        arrived_.insert_or_assign(bytes, decodeNow(bytes));
    }
    // Raised only once all the results are stored, so code that decodes again on seeing the change
    // finds them.
    arrivals = *arrivals + 1;
}

std::optional<Image> SimImages::decodeNow(const Bytes& bytes) const {
    png_image image;
    // The header alone gives the size, so an image past the bound is refused before its pixels
    // take memory.
    if (!beginRead(image, bytes) ||
        !withinPixelBound({static_cast<double>(image.width), static_cast<double>(image.height)})) {
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    // Four bytes per pixel: a 100 x 50 image needs 20000 bytes. The row stride of 0 below means
    // rows packed without gaps.
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return Image(std::make_shared<SimImage>(static_cast<int>(image.width), static_cast<int>(image.height),
                                            std::move(pixels), "png"));
}

void SimImages::setVerdict(const std::filesystem::path& file, ImageFile::Verdict verdict) {
    verdicts_.insert_or_assign(file, verdict);
}

void SimImages::readImageFile(const std::filesystem::path& file, ImageFileCompletion completion) const {
    ImageFile read;
    std::error_code error;
    if (std::filesystem::is_regular_file(file, error)) {
        try {
            const std::string text = readFile(file);
            read.bytes = Bytes(text.begin(), text.end());
            read.verdict = ImageFile::Verdict::notAnImage;
        } catch (const FileError&) {
            read.verdict = ImageFile::Verdict::unreadable;
        }
    }
    // Bytes that were read count as no image until proven otherwise. A good header with damaged
    // pixel data keeps that verdict, though pixelSize is already filled in.
    if (read.verdict == ImageFile::Verdict::notAnImage) {
        png_image header;
        if (beginRead(header, read.bytes)) {
            read.pixelSize = {static_cast<double>(header.width), static_cast<double>(header.height)};
            if (!withinPixelBound(read.pixelSize)) {
                read.verdict = ImageFile::Verdict::tooManyPixels;
            } else if (auto image = decodeNow(read.bytes)) {
                read.verdict = ImageFile::Verdict::image;
                read.image = std::move(*image);
            }
        }
        png_image_free(&header);
    }
    // A forced verdict replaces only the verdict: the bytes, size and image stay as they were
    // read. It comes last so that it wins over the checks above.
    if (const auto forced = verdicts_.find(file); forced != verdicts_.end()) {
        read.verdict = forced->second;
    }
    // The completion is posted to the loop with its own copy of the result, instead of being
    // called from here.
    loop_.post([completion = std::move(completion), read = std::move(read)] { completion(read); });
}

std::optional<Bytes> SimImages::pngData(const Image& image) const {
    // The cast gives null for an empty image or one of another representation, and neither has
    // pixels to encode.
    const auto* sim = dynamic_cast<const SimImage*>(image.representation());
    if (sim == nullptr || sim->width() <= 0 || sim->height() <= 0) {
        return std::nullopt;
    }
    png_image out{};
    out.version = PNG_IMAGE_VERSION;
    out.width = static_cast<png_uint_32>(sim->width());
    out.height = static_cast<png_uint_32>(sim->height());
    out.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first call has no buffer and only reports the size needed; the second writes into a
    // buffer of that size.
    if (!png_image_write_to_memory(&out, nullptr, &size, 0, sim->rgba().data(), 0, nullptr)) {
        return std::nullopt;
    }
    Bytes bytes(size);
    if (!png_image_write_to_memory(&out, bytes.data(), &size, 0, sim->rgba().data(), 0, nullptr)) {
        return std::nullopt;
    }
    // The second call stores the number of bytes it wrote in size, so any excess is cut off.
    bytes.resize(size);
    return bytes;
}

Image SimImages::systemSymbol(const std::string& name) const {
    // Opaque black whatever the name, which is kept only in the origin.
    return solid(16, 16, 0x000000FF, "symbol:" + name);
}

Image SimImages::solid(int width, int height, std::uint32_t rgba, std::string origin) {
    // Widened before multiplying, so the product is not computed in int.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        // The highest byte goes first: 0x11223344 is stored as 0x11, 0x22, 0x33, 0x44.
        pixels[i] = static_cast<std::uint8_t>(rgba >> 24);
        pixels[i + 1] = static_cast<std::uint8_t>(rgba >> 16);
        pixels[i + 2] = static_cast<std::uint8_t>(rgba >> 8);
        pixels[i + 3] = static_cast<std::uint8_t>(rgba);
    }
    return Image(std::make_shared<SimImage>(width, height, std::move(pixels), std::move(origin)));
}

Bytes SimImages::blankPng(int width, int height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Bytes bytes;
    // libpng hands over the encoded data in pieces, and each is appended to bytes, which must
    // outlive the writer.
    png_set_write_fn(
        png, &bytes,
        [](png_structp writer, png_bytep data, png_size_t length) {
            auto& out = *static_cast<Bytes*>(png_get_io_ptr(writer));
            out.insert(out.end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 1,
                 PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // One bit per pixel, rounded up to whole bytes: a width of 10 gives (10 + 7) / 8 = 2. Zero
    // bits are black in grayscale, and the same row serves for the whole height.
    std::vector<png_byte> row((static_cast<std::size_t>(width) + 7) / 8, 0);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

std::string SimImages::originOf(const Image& image) {
    const auto* sim = dynamic_cast<const SimImage*>(image.representation());
    return sim == nullptr ? "empty" : sim->origin();
}

} // namespace korvane
