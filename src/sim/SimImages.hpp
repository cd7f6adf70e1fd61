#pragma once

#include "Foundation/Scheduler.hpp"
#include "Platform/Image.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace korvane {

// The simulated Mac's pixels: 8-bit RGBA rows, top row first, plus where the image came from so
// tests can tell a decoded file from a file icon or a system symbol.
class SimImage : public Image::Representation {
public:
    SimImage(int width, int height, std::vector<std::uint8_t> rgba, std::string origin);

    Size size() const override { return {static_cast<double>(width_), static_cast<double>(height_)}; }
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint8_t>& rgba() const { return rgba_; }
    // "png", "file-icon:<path>", "symbol:<name>".
    const std::string& origin() const { return origin_; }

private:
    int width_;
    int height_;
    std::vector<std::uint8_t> rgba_;
    std::string origin_;
};

// Decodes and encodes real PNG data; every system symbol exists. Images keep their full size, as
// nothing draws them, but one past the pixel bound is refused as on the host. Decodes at once
// unless told to decode later, as a host that reads away from the loop does.
class SimImages : public Images {
public:
    explicit SimImages(Scheduler& loop) : loop_(loop) {}

    std::optional<Image> decode(const Bytes& bytes) const override;
    // Reads the file whole; a file that is not a regular one, or cannot be read, is unreadable.
    void readImageFile(const std::filesystem::path& file, ImageFileCompletion completion) const override;
    std::optional<Bytes> pngData(const Image& image) const override;
    Image systemSymbol(const std::string& name) const override;

    // How many times decode was asked.
    mutable std::size_t decodes = 0;
    // While set, decode gives the empty image for bytes not decoded yet and keeps them for arrive().
    bool decodesLater = false;
    // Decodes the bytes kept while decoding later, then raises arrivals.
    void arrive();
    // Makes the next readImageFile of `file` answer `verdict` whatever the file holds (as a host's
    // reader does for a file that breaks its limits).
    void setVerdict(const std::filesystem::path& file, ImageFile::Verdict verdict);

    // A width x height image of one colour (0xRRGGBBAA), for tests.
    static Image solid(int width, int height, std::uint32_t rgba, std::string origin = "png");
    // A PNG of width x height black pixels, one bit each, written a row at a time: small however
    // many pixels it has, as a hostile icon file is, and made without holding them.
    static Bytes blankPng(int width, int height);
    // The origin of a simulated image; "empty" for the empty image.
    static std::string originOf(const Image& image);

private:
    std::optional<Image> decodeNow(const Bytes& bytes) const;

    Scheduler& loop_;
    mutable std::vector<Bytes> waiting_;
    mutable std::map<Bytes, std::optional<Image>> arrived_;
    std::map<std::filesystem::path, ImageFile::Verdict> verdicts_;
};

} // namespace korvane
