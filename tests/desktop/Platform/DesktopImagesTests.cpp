#include "ArrivedImages.hpp"
#include "CraftedImages.hpp"
#include "EventLoopWait.hpp"
#include "Models/DockItem.hpp"
#include "Platform/DesktopImages.hpp"
#include "Platform/DesktopPlatform.hpp"
#include "Platform/QtScheduler.hpp"
#include "Services/AppIconOverrideStore.hpp"
#include "Views/IconPixmap.hpp"

#include <QBuffer>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

namespace korvane {
namespace {

// A PNG of width × height pixels, one bit each: a few kilobytes however many pixels it names, as
// a hostile icon file is.
Bytes blankPng(int width, int height) {
    QImage image(width, height, QImage::Format_Mono);
    image.fill(0);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return Bytes(png.begin(), png.end());
}

TEST(DesktopImages, PngWrittenThroughQtReadsBackPixelForPixel) {
    QImage source(3, 2, QImage::Format_ARGB32);
    source.fill(QColor(10, 20, 30, 128));
    source.setPixelColor(2, 1, QColor(200, 100, 50, 255));

    QtScheduler loop;
    DesktopImages images(loop);
    const auto png = images.pngData(DesktopImages::fromQImage(source));
    ASSERT_TRUE(png);
    ASSERT_GE(png->size(), 8u);
    EXPECT_EQ(Bytes(png->begin(), png->begin() + 8), (Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));

    const auto read = test::whenArrived(images, [&] { return images.decode(*png); });
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), (Size{3, 2}));
    const auto& pixels = dynamic_cast<const QtImage&>(*read->representation()).image();
    EXPECT_EQ(pixels.pixelColor(0, 0), QColor(10, 20, 30, 128));
    EXPECT_EQ(pixels.pixelColor(2, 1), QColor(200, 100, 50, 255));
}

// An icon stored with a colour map is drawn in its own colours, as the same colours stored as
// RGBA are, not dithered to a reduced palette.
TEST(DesktopImages, APaletteIconIsDrawnInItsOwnColours) {
    QImage source(16, 16, QImage::Format_Indexed8);
    source.setColorTable({qRgb(0xd0, 0x10, 0x10), qRgb(0x20, 0x90, 0x60)});
    source.fill(0);
    for (int x = 0; x < 16; ++x) {
        source.setPixel(x, 8, 1);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(source.save(&buffer, "PNG"));

    QtScheduler loop;
    DesktopImages images(loop);
    const auto read = test::whenArrived(images, [&] { return images.decode(Bytes(png.begin(), png.end())); });
    ASSERT_TRUE(read);
    const QImage drawn = iconPixmap(*read, 16, 1).toImage();
    ASSERT_EQ(drawn.size(), QSize(16, 16));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            ASSERT_EQ(drawn.pixelColor(x, y).rgb(), y == 8 ? qRgb(0x20, 0x90, 0x60) : qRgb(0xd0, 0x10, 0x10))
                << x << ", " << y;
        }
    }
}

TEST(DesktopImages, NothingDecodesFromNonImagesOrEncodesFromTheEmptyImage) {
    QtScheduler loop;
    DesktopImages images(loop);
    EXPECT_EQ(test::whenArrived(images, [&] { return images.decode({}); }), std::nullopt);
    EXPECT_EQ(test::whenArrived(
                  images,
                  [&] {
                      return images.decode({'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
                  }),
              std::nullopt);
    EXPECT_EQ(images.pngData(Image()), std::nullopt);
    EXPECT_TRUE(images.systemSymbol("no.such.symbol").isEmpty());
}

// An icon is decoded no larger than it is ever drawn, keeping its aspect, and one of more pixels
// than the bound is refused by its header.
TEST(DesktopImages, ImagesAreDecodedAtMostAtTheLargestIconSizeWithinAPixelBound) {
    QtScheduler loop;
    DesktopImages images(loop);
    ASSERT_EQ(DesktopImages::largestIconPixels(), 256) << "the offscreen screen's scale is 1";
    struct Case {
        int width;
        int height;
        std::optional<Size> decoded;
    };
    const Case cases[] = {
        {4000, 4000, Size{256, 256}}, {4000, 1000, Size{256, 64}}, {100, 200, Size{100, 200}},
        {4096, 4096, Size{256, 256}}, {4097, 4096, std::nullopt},  {20000, 20000, std::nullopt},
    };
    for (const auto& c : cases) {
        const Bytes png = blankPng(c.width, c.height);
        const auto decoded = test::whenArrived(images, [&] { return images.decode(png); });
        EXPECT_EQ(decoded ? std::optional(decoded->size()) : std::nullopt, c.decoded)
            << c.width << " × " << c.height;
    }
}

// Some formats name in their header a smaller image than they decode: the image decoded is what
// is bounded and scaled, one frame of it, and its size is what the icon choosers are told.
TEST(DesktopImages, ImagesThatDecodeLargerThanTheirHeaderSaysAreKeptAtTheLargestIconSize) {
    QtScheduler loop;
    DesktopImages images(loop);
    struct Case {
        const char* shape;
        Bytes bytes;
        Size decoded;
    };
    const Case cases[] = {
        {"a GIF frame of 16 × 16 on a screen of 4096 × 4096",
         test::gifOnScreen(4096, 4096, 16),
         {4096, 4096}},
        {"40 such frames", test::gifOnScreen(4096, 4096, 16, 40), {4096, 4096}},
        {"an icon directory saying 16 × 16 around a PNG of 4096 × 4096",
         test::icoAround(blankPng(4096, 4096), 16),
         {4096, 4096}},
        {"a run-length encoded BMP", test::rleBmp(4096), {4096, 4096}},
        {"a progressive JPEG", test::progressiveJpeg(1024), {1024, 1024}},
    };
    for (const auto& c : cases) {
        EXPECT_LT(c.bytes.size(), 160'000u) << c.shape;
        const auto decoded = test::whenArrived(images, [&] { return images.decode(c.bytes); });
        ASSERT_TRUE(decoded) << c.shape;
        EXPECT_EQ(decoded->size(), (Size{256, 256})) << c.shape;
    }
}

// A GIF whose screen holds more pixels than an icon may have is refused however small its frame,
// by the decoder and by the chooser, also when its file is named as a PNG.
TEST(DesktopImages, AnImageThatDecodesPastThePixelBoundIsRefused) {
    DesktopPlatform platform;
    auto& images = platform.images();
    const Bytes lying = test::gifOnScreen(4097, 4096, 16);
    EXPECT_EQ(test::whenArrived(images, [&] { return images.decode(lying); }), std::nullopt);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::filesystem::path file = folder.filePath("icon.png").toStdString();
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(lying.data()), static_cast<std::streamsize>(lying.size()));
    AppIconOverrideStore store(std::filesystem::path(folder.filePath("overrides").toStdString()), images);
    const DockItem link(DockItem::Kind::url(*Url::parse("https://example.org")), std::nullopt, std::nullopt);
    const DockConfiguration dock({.name = "Links", .items = {link}});
    std::optional<ImageFile> read;
    images.readImageFile(file, [&](ImageFile answer) { read = std::move(answer); });
    ASSERT_TRUE(test::waitUntil([&] { return read.has_value(); }));
    const auto applied = store.applyIcon(Url::fileUrl(file), *read, link, dock);
    EXPECT_NE(applied.outcome, AppIconOverrideStore::IconApplication::Outcome::changedItem);
    EXPECT_FALSE(applied.item);
}

// A dock item whose own icon is a 4000 × 4000 PNG of 60 KB draws from an image of the largest
// icon's size, not from 64 MB of pixels.
TEST(DesktopImages, AnItemsLargeIconIsDecodedAtTheLargestIconSize) {
    DesktopPlatform platform;
    const Bytes png = blankPng(4000, 4000);
    ASSERT_LT(png.size(), 100'000u);
    const DockItem item(DockItem::Kind::url(*Url::parse("https://example.org")), std::nullopt, png);
    EXPECT_EQ(test::whenArrived(platform.images(), [&] { return item.resolvedIcon(); }).size(),
              (Size{256, 256}));
}

} // namespace
} // namespace korvane
