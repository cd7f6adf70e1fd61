#pragma once

#include "Foundation/Base64.hpp"
#include "Foundation/Geometry.hpp"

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

// The platform's image services: decoding image files, PNG encoding and the system's named
// symbol images.
class Images {
public:
    virtual ~Images() = default;
    // The image that `bytes` hold (any format the platform reads); nullopt when they hold none.
    virtual std::optional<Image> decode(const Bytes& bytes) const = 0;
    // Standard PNG bytes of the image; nullopt when it cannot be encoded (the empty image).
    virtual std::optional<Bytes> pngData(const Image& image) const = 0;
    // The system symbol of that name; the empty image when the platform has none.
    virtual Image systemSymbol(const std::string& name) const = 0;
};

} // namespace korvane
