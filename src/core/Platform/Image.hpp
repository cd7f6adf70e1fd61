#pragma once

#include "Foundation/Base64.hpp"
#include "Foundation/Geometry.hpp"
#include "Foundation/Published.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace korvane {

// An image the platform draws. The core only passes it around; its pixels live in a
// representation that the platform made and alone understands. A default-constructed image is
// the empty image: it draws nothing and has no size.
class Image {
public:
    class Representation {
    public:
        virtual ~Representation() = default;
        virtual Size size() const = 0;
    };

    Image() = default;
    explicit Image(std::shared_ptr<const Representation> representation)
        : representation_(std::move(representation)) {}

    bool isEmpty() const { return representation_ == nullptr; }
    Size size() const { return representation_ ? representation_->size() : Size{}; }
    // The platform's own form; nullptr for the empty image. Copies share it.
    const Representation* representation() const { return representation_.get(); }
    // The same image: copies of one another (or both empty).
    bool operator==(const Image& other) const { return representation_ == other.representation_; }

private:
    std::shared_ptr<const Representation> representation_;
};

// What reading an image file came to.
struct ImageFile {
    enum class Verdict {
        image,         // read and decoded: `image` holds it
        notAnImage,    // read, but the bytes hold no image the platform reads
        tooManyPixels, // its header names more than Images::maxPixelCount pixels, or it decodes to more
        beyondLimits,  // decoding it took more memory or time than any image may
        unreadable,    // not a regular file, or it could not be read
    };
    Verdict verdict = Verdict::unreadable;
    // The file's bytes as read (image, notAnImage, tooManyPixels, beyondLimits).
    Bytes bytes;
    // The pixel size its header names (image, tooManyPixels).
    Size pixelSize;
    // At most as large as an icon is drawn, as decode gives it.
    Image image;
};

// The platform's image services: decoding image files, PNG encoding and the system's named
// symbol images. Images from outside may be read away from the main loop: what is not known yet
// comes later, and `arrivals` tells when.
class Images {
public:
    // The most pixels an image read from a file may have: 4096 × 4096, whose four-byte pixels fill
    // the 64 MiB the host lets any one image take. A small file can hold far more (a plain
    // 20000 × 20000 PNG packs into a few hundred kilobytes), so the bound is on the pixels the
    // header names, checked before any pixel is decoded.
    static constexpr double maxPixelCount = 4096.0 * 4096.0;
    // The longest side, in points, at which an icon is ever drawn: the largest icon a dock may be
    // given, fully magnified. Decoding more pixels than that only takes memory.
    static constexpr double largestIconSide = 256;

    using ImageFileCompletion = std::function<void(ImageFile)>;

    virtual ~Images() = default;
    // The image that `bytes` hold (any format the platform reads), at most as large as an icon is
    // drawn: a larger one is decoded scaled down, keeping its aspect, to largestIconSide points on
    // its longest side at the screens' scale. Nullopt when they hold none, or one of more than
    // maxPixelCount pixels, or one whose decoding takes more than any image may. The empty image
    // while the platform is still reading them: asked again after `arrivals` moved, it knows.
    virtual std::optional<Image> decode(const Bytes& bytes) const = 0;
    // Reads the file at `file` (one the user chose) and what image it holds; `completion` gets the
    // verdict on the main loop, never inside this call.
    virtual void readImageFile(const std::filesystem::path& file, ImageFileCompletion completion) const = 0;
    // Whether an image of `size` pixels is within maxPixelCount.
    static bool withinPixelBound(const Size& size) { return size.width * size.height <= maxPixelCount; }
    // Standard PNG bytes of the image; nullopt when it cannot be encoded (the empty image).
    virtual std::optional<Bytes> pngData(const Image& image) const = 0;
    // The system symbol of that name; the empty image when the platform has none. The empty image
    // too while it is being read.
    virtual Image systemSymbol(const std::string& name) const = 0;

    // Raised by one on the main loop whenever images that were being read (by decode, systemSymbol
    // or the workspace's file icons) have arrived: whoever showed an empty image asks again.
    Published<std::int64_t> arrivals{0};
};

} // namespace korvane
