#pragma once

#include "Foundation/LifetimeToken.hpp"
#include "Foundation/Published.hpp"
#include "Foundation/Scheduler.hpp"
#include "Platform/DetachedWorker.hpp"
#include "Platform/IconThemeSettings.hpp"
#include "Platform/Image.hpp"
#include "Platform/OutsideFileReader.hpp"
#include "Platform/PendingImages.hpp"

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>

namespace korvane {

class IconResolver;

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

// Images on the desktop. Nothing from outside is decoded in korvane: icon data, icon files, theme
// icons and the files the icon choosers are given are read and decoded by the reader process
// (OutsideFileReader), asked from a worker thread, so the main loop never opens such a file nor
// waits on the reader. What is asked for is the empty image until it has arrived; then
// `arrivals` moves on. Each is read once per key (its bytes, or its file as it is then, at the size
// drawn and in the icon theme of the time), kept within a bound. System symbols are the images
// SymbolGlyph gives them. Needs the QGuiApplication.
class DesktopImages : public Images {
public:
    // What the workspace shows for a file: the icon its desktop entry names (`entryIcon`, empty for
    // none or for a file that is no entry), else its type's, else korvane's own generic one.
    struct FileIconRequest {
        std::filesystem::path path;
        // When `path` was last modified, so that a changed file is read again.
        std::int64_t stamp = 0;
        std::string entryIcon;
    };

    // `reader`: the reader process's program; verdicts and images are handed back on `loop`, which
    // must outlive this object.
    explicit DesktopImages(Scheduler& loop, std::filesystem::path reader = readerProgram());
    DesktopImages(const DesktopImages&) = delete;
    DesktopImages& operator=(const DesktopImages&) = delete;
    ~DesktopImages() override;

    std::optional<Image> decode(const Bytes& bytes) const override;
    void readImageFile(const std::filesystem::path& file, ImageFileCompletion completion) const override;
    std::optional<Bytes> pngData(const Image& image) const override;
    Image systemSymbol(const std::string& name) const override;

    // The icon of a file, at the largest icon size; the empty image while it is being read.
    Image fileIcon(const FileIconRequest& request) const;
    // The icon `name` of the icon theme, at most `side` pixels: a null image when no theme has it,
    // nullopt while it is being read (`themeIconsArrived` then moves on once it has arrived).
    std::optional<QImage> themeIcon(const std::string& name, int side) const;
    // Raised by one on the main loop whenever theme icons arrived: what drew one not known yet (a
    // symbol's stand-in glyph) draws again.
    Published<std::int64_t> themeIconsArrived{0};

    // Moves `arrivals` on in a later turn of the loop, once for all that arrive before then: what
    // was asked for came (`themeIcons`: theme icons among it).
    void announceArrival(bool themeIcons = false) const;
    // The reader that reads outside files for korvane; shared by whoever reads them.
    const std::shared_ptr<OutsideFileReader>& reader() const { return reader_; }

    static Image fromQImage(QImage image);
    // The longest side, in pixels, at which an icon is drawn: largestIconSide points at the
    // largest scale of the screens.
    static int largestIconPixels();
    // korvane-imagereader beside the running executable.
    static std::filesystem::path readerProgram();

private:
    using BytesKey = std::tuple<QByteArray, int>;
    using FileKey = std::tuple<std::filesystem::path, std::int64_t, std::string, int, IconThemeSettings>;
    using ThemeKey = std::tuple<std::string, int, IconThemeSettings>;

    // Has `work` run on the worker with the resolver; what it gives is handed to `done` on the loop.
    template <class Work, class Done> void resolve(Work work, Done done) const;

    Scheduler& loop_;
    std::shared_ptr<OutsideFileReader> reader_;
    std::shared_ptr<IconResolver> resolver_;
    mutable PendingImages<BytesKey> decoded_;
    mutable PendingImages<FileKey> fileIcons_;
    mutable PendingImages<ThemeKey> themeIcons_;
    mutable bool arrivalPosted_ = false;
    mutable bool themeIconsPosted_ = false;
    LifetimeToken<DesktopImages> lifetime_{this};
    // Last, so that it goes first: nothing is handed back once the rest is gone.
    mutable DetachedWorker worker_;
};

} // namespace korvane
