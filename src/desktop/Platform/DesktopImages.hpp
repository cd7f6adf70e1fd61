#pragma once

#include "Foundation/Scheduler.hpp"
#include "Platform/Image.hpp"

#include <QImage>

namespace korvane {

// An image as Qt holds it.
class QtImage : public Image::Representation {
public:
    explicit QtImage(QImage image) : image_(std::move(image)) {}

    Size size() const override {
        return {static_cast<double>(image_.width()), static_cast<double>(image_.height())};
    }
    const QImage& image() const { return image_; }

private:
    QImage image_;
};

// Images through Qt's image readers and PNG writer; system symbols are the images SymbolGlyph gives
// them. Needs the QGuiApplication.
class DesktopImages : public Images {
public:
    // Verdicts on files are handed back on `loop`, which must outlive this object.
    explicit DesktopImages(Scheduler& loop) : loop_(loop) {}

    std::optional<Image> decode(const Bytes& bytes) const override;
    void readImageFile(const std::filesystem::path& file, ImageFileCompletion completion) const override;
    std::optional<Bytes> pngData(const Image& image) const override;
    Image systemSymbol(const std::string& name) const override;

    static Image fromQImage(QImage image);
    // The one reader of every image that comes from outside (icon data, icon files, theme icons):
    // the first frame of the image `device` holds, refused past maxPixelCount by its header and
    // again by what was decoded, and kept no larger than `side` pixels on its longest side. The
    // null image when there is none.
    static QImage readIcon(QIODevice& device, int side = largestIconPixels());
    // The longest side, in pixels, at which an icon is drawn: largestIconSide points at the
    // largest scale of the screens.
    static int largestIconPixels();

private:
    Scheduler& loop_;
};

} // namespace korvane
