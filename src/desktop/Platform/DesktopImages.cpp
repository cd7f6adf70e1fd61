/*
 * Gives out images without the main loop waiting on files. decode, fileIcon and themeIcon look in
 * a bounded store by key and, for a key not known yet, have the worker read it through resolve.
 * The result comes back on the loop, goes into the store, and announceArrival tells the listeners,
 * who ask again and then get the image. readImageFile uses the same worker but stores nothing and
 * answers its completion directly.
 */
#include "Platform/DesktopImages.hpp"

#include "Platform/GenericIcons.hpp"
#include "Platform/IconResolver.hpp"
#include "Views/SymbolGlyph.hpp"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace korvane {
namespace {

using Outcome = OutsideFileReader::Outcome;

// What the reader came to, as the platform's images tell it.
ImageFile::Verdict verdict(Outcome outcome) {
    switch (outcome) {
    case Outcome::done:
        return ImageFile::Verdict::image;
    case Outcome::notAFile:
        return ImageFile::Verdict::unreadable;
    case Outcome::notAnImage:
        return ImageFile::Verdict::notAnImage;
    case Outcome::tooManyPixels:
        return ImageFile::Verdict::tooManyPixels;
    // Leaves the switch for the return below, which also answers a value outside the enumeration,
    // so there is a verdict on every path.
    case Outcome::beyondLimits:
        break;
    }
    return ImageFile::Verdict::beyondLimits;
}

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// A read of a file chosen as an icon, on the worker.
ImageFile readChosenFile(OutsideFileReader& reader, const std::filesystem::path& file, int side) {
    auto decoded = reader.decodeFile(file, side, true);
    ImageFile read;
    read.verdict = verdict(decoded.outcome);
    // Set before the verdict is looked at, so a refused file still carries whatever size the
    // reader reported.
    read.pixelSize = {static_cast<double>(decoded.named.width()),
                      static_cast<double>(decoded.named.height())};
    if (read.verdict == ImageFile::Verdict::notAnImage) {
        // Bytes that hold no image are still what the user chose for an item's own icon.
        auto bytes = reader.readBytes(file, OutsideFileReader::maxReadBytes);
        // The second read can fail where the first did not, as the file may have changed in
        // between; its verdict then replaces notAnImage. When it succeeds, the verdict stays
        // notAnImage and the bytes come along.
        if (bytes.outcome != Outcome::done) {
            read.verdict = verdict(bytes.outcome);
            return read;
        }
        read.bytes = bytesOf(bytes.bytes);
        return read;
    }
    read.bytes = bytesOf(decoded.bytes);
    read.image = DesktopImages::fromQImage(std::move(decoded.image));
    return read;
}

} // namespace

// Work on the worker holds its own references to the reader and the resolver, hence the shared
// pointers. resolver_ is built from reader_, so reader_ has to stay declared before it.
DesktopImages::DesktopImages(Scheduler& loop, std::filesystem::path reader)
    : loop_(loop)
    , reader_(std::make_shared<OutsideFileReader>(std::move(reader)))
    , resolver_(std::make_shared<IconResolver>(reader_))
    ,
    // Icons read are kept up to these bounds (names not found count too), then let go at once:
    // a few docks of icons at a few sizes, and the symbols at the sizes menus and buttons draw.
    decoded_(16 * 1024 * 1024, 1024)
    , fileIcons_(32 * 1024 * 1024, 4096)
    , themeIcons_(8 * 1024 * 1024, 4096)
    , worker_(loop) {}

DesktopImages::~DesktopImages() = default;

std::filesystem::path DesktopImages::readerProgram() {
    return std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) /
           "korvane-imagereader";
}

Image DesktopImages::fromQImage(QImage image) {
    if (image.isNull()) {
        return Image();
    }
    return Image(std::make_shared<QtImage>(std::move(image)));
}

int DesktopImages::largestIconPixels() {
    // Starting at 1 covers having no screen. The product is rounded up, so a side of 50 at scale
    // 1.25 gives 63 and not 62. The side is part of the store keys, so a new largest scale leads
    // to new reads.
    qreal scale = 1;
    for (const QScreen* screen : QGuiApplication::screens()) {
        scale = std::max(scale, screen->devicePixelRatio());
    }
    return static_cast<int>(std::ceil(largestIconSide * scale));
}

// work runs off the loop and gets the resolver alone, so it must capture copies and not this
// object. done runs on the loop, and the lifetime guard supplies the DesktopImages it takes as
// first argument.
template <class Work, class Done> void DesktopImages::resolve(Work work, Done done) const {
    worker_.run([resolver = resolver_, work = std::move(work),
                 done = lifetime_.guard(std::move(done))]() mutable -> DetachedWorker::HandBack {
        auto result = std::make_shared<decltype(work(*resolver))>(work(*resolver));
        // The report is taken on the worker right after its own work, then run on the loop ahead
        // of done.
        return [done = std::move(done), result, report = resolver->takeReport()]() mutable {
            if (report) {
                report();
            }
            done(std::move(*result));
        };
    });
}

// Two file icons and a theme icon that arrive before the posted turn raise arrivals once and
// themeIconsArrived once. The theme flag is noted ahead of the early return, or a theme icon
// coming second would be lost.
void DesktopImages::announceArrival(bool themeIcons) const {
    themeIconsPosted_ = themeIconsPosted_ || themeIcons;
    if (arrivalPosted_) {
        return;
    }
    arrivalPosted_ = true;
    loop_.post(lifetime_.guard([](DesktopImages& self) {
        // Cleared before anyone is told, so an arrival announced while the listeners run posts a
        // turn of its own.
        self.arrivalPosted_ = false;
        if (std::exchange(self.themeIconsPosted_, false)) {
            self.themeIconsArrived = *self.themeIconsArrived + 1;
            // Symbols are drawn at every paint: what showed a stand-in draws the symbol now.
            for (QWidget* widget : QApplication::allWidgets()) {
                widget->update();
            }
        }
        self.arrivals = *self.arrivals + 1;
    }));
}

std::optional<Image> DesktopImages::decode(const Bytes& bytes) const {
    if (bytes.empty()) {
        return std::nullopt;
    }
    // fromRawData does not copy, so data is good only while bytes is; it serves the hash here, and
    // the worker gets its own copy of the bytes.
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<qsizetype>(bytes.size()));
    const int side = largestIconPixels();
    BytesKey key{QCryptographicHash::hash(data, QCryptographicHash::Sha256), side};
    const auto known = decoded_.get(key, [&] {
        resolve([bytes = std::string(bytes.begin(), bytes.end()),
                 side](IconResolver& resolver) { return resolver.decodeBytes(bytes, side); },
                [key](const DesktopImages& self, QImage image) {
                    self.decoded_.arrived(key, std::move(image));
                    self.announceArrival(false);
                });
    });
    if (!known) {
        return Image(); // on its way
    }
    // A stored null image means the bytes gave no image, which is told as nullopt; the empty image
    // above means ask again later.
    return known->isNull() ? std::nullopt : std::optional(fromQImage(*known));
}

// The same file asked for twice is read twice. The completion gets refusals too, told by the
// verdict.
void DesktopImages::readImageFile(const std::filesystem::path& file, ImageFileCompletion completion) const {
    const int side = largestIconPixels();
    worker_.run([reader = reader_, file, side, completion = std::move(completion)]() mutable {
        auto read = std::make_shared<ImageFile>(readChosenFile(*reader, file, side));
        return DetachedWorker::HandBack([completion = std::move(completion), read] { completion(*read); });
    });
}

Image DesktopImages::fileIcon(const FileIconRequest& request) const {
    const int side = largestIconPixels();
    // The theme settings are taken once, and the work uses the key's copy, so a theme changed
    // during the read cannot put the new theme's icon under the old theme's key.
    FileKey key{request.path, request.stamp, request.entryIcon, side, IconThemeSettings::current()};
    const auto known = fileIcons_.get(key, [&] {
        resolve(
            [request, side, settings = std::get<IconThemeSettings>(key)](IconResolver& resolver) {
                // An entry may name an icon file that is gone: its icon is none, and the type's shows.
                QImage image;
                if (!request.entryIcon.empty()) {
                    image = resolver.namedIcon(settings, request.entryIcon, side);
                }
                if (image.isNull()) {
                    image = resolver.fileTypeIcon(settings, request.path, side);
                }
                if (image.isNull()) {
                    // With an error code is_directory does not throw; a path that is gone counts
                    // as no folder and gets the generic file icon.
                    std::error_code unknown;
                    image = std::filesystem::is_directory(request.path, unknown) ? GenericIcons::folder(side)
                                                                                 : GenericIcons::file(side);
                }
                return image;
            },
            [key](const DesktopImages& self, QImage image) {
                self.fileIcons_.arrived(key, std::move(image));
                self.announceArrival(false);
            });
    });
    return known ? fromQImage(*known) : Image();
}

// Unlike the other lookups this takes the side from the caller and passes the stored image on as
// it is, so a null image stays distinct from nullopt.
std::optional<QImage> DesktopImages::themeIcon(const std::string& name, int side) const {
    ThemeKey key{name, side, IconThemeSettings::current()};
    return themeIcons_.get(key, [&] {
        resolve([name, side, settings = std::get<IconThemeSettings>(key)](
                    IconResolver& resolver) { return resolver.themeIcon(settings, name, side); },
                [key](const DesktopImages& self, QImage image) {
                    self.themeIcons_.arrived(key, std::move(image));
                    // Marked as a theme icon, so the turn that follows also repaints the widgets.
                    self.announceArrival(true);
                });
    });
}

std::optional<Bytes> DesktopImages::pngData(const Image& image) const {
    // The cast gives null both for an image without a representation and for one that is not Qt's,
    // so either ends in nullopt.
    const auto* qt = dynamic_cast<const QtImage*>(image.representation());
    if (qt == nullptr) {
        return std::nullopt;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!qt->image().save(&buffer, "PNG")) {
        return std::nullopt;
    }
    return Bytes(png.begin(), png.end());
}

Image DesktopImages::systemSymbol(const std::string& name) const {
    return fromQImage(symbolImage(name, largestIconPixels()));
}

} // namespace korvane
