#include "SimImages.hpp"

#include <png.h>

namespace korvane {
namespace {

// Large enough for any icon and small enough that a hostile header cannot make us allocate
// gigabytes.
constexpr png_uint_32 maxSide = 8192;

} // namespace

SimImage::SimImage(int width, int height, std::vector<std::uint8_t> rgba, std::string origin)
    : width_(width), height_(height), rgba_(std::move(rgba)), origin_(std::move(origin)) {}

std::optional<Image> SimImages::decode(const Bytes& bytes) const {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (bytes.empty() || !png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        png_image_free(&image);
        return std::nullopt;
    }
    if (image.width == 0 || image.height == 0 || image.width > maxSide || image.height > maxSide) {
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return Image(std::make_shared<SimImage>(static_cast<int>(image.width), static_cast<int>(image.height),
                                            std::move(pixels), "png"));
}

std::optional<Bytes> SimImages::pngData(const Image& image) const {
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
    if (!png_image_write_to_memory(&out, nullptr, &size, 0, sim->rgba().data(), 0, nullptr)) {
        return std::nullopt;
    }
    Bytes bytes(size);
    if (!png_image_write_to_memory(&out, bytes.data(), &size, 0, sim->rgba().data(), 0, nullptr)) {
        return std::nullopt;
    }
    bytes.resize(size);
    return bytes;
}

Image SimImages::systemSymbol(const std::string& name) const {
    return solid(16, 16, 0x000000FF, "symbol:" + name);
}

Image SimImages::solid(int width, int height, std::uint32_t rgba, std::string origin) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = static_cast<std::uint8_t>(rgba >> 24);
        pixels[i + 1] = static_cast<std::uint8_t>(rgba >> 16);
        pixels[i + 2] = static_cast<std::uint8_t>(rgba >> 8);
        pixels[i + 3] = static_cast<std::uint8_t>(rgba);
    }
    return Image(std::make_shared<SimImage>(width, height, std::move(pixels), std::move(origin)));
}

std::string SimImages::originOf(const Image& image) {
    const auto* sim = dynamic_cast<const SimImage*>(image.representation());
    return sim == nullptr ? "empty" : sim->origin();
}

} // namespace korvane
