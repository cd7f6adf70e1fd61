#include "Models/DockItem.hpp"
#include "Platform/DesktopImages.hpp"
#include "Platform/DesktopPlatform.hpp"

#include <QBuffer>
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

    const DesktopImages images;
    const auto png = images.pngData(DesktopImages::fromQImage(source));
    ASSERT_TRUE(png);
    ASSERT_GE(png->size(), 8u);
    EXPECT_EQ(Bytes(png->begin(), png->begin() + 8), (Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));

    const auto read = images.decode(*png);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), (Size{3, 2}));
    const auto& pixels = dynamic_cast<const QtImage&>(*read->representation()).image();
    EXPECT_EQ(pixels.pixelColor(0, 0), QColor(10, 20, 30, 128));
    EXPECT_EQ(pixels.pixelColor(2, 1), QColor(200, 100, 50, 255));
}

TEST(DesktopImages, NothingDecodesFromNonImagesOrEncodesFromTheEmptyImage) {
    const DesktopImages images;
    EXPECT_EQ(images.decode({}), std::nullopt);
    EXPECT_EQ(images.decode({'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}), std::nullopt);
    EXPECT_EQ(images.pngData(Image()), std::nullopt);
    EXPECT_TRUE(images.systemSymbol("no.such.symbol").isEmpty());
}

// An icon is decoded no larger than it is ever drawn, keeping its aspect, and one of more pixels
// than the bound is refused by its header.
TEST(DesktopImages, ImagesAreDecodedAtMostAtTheLargestIconSizeWithinAPixelBound) {
    const DesktopImages images;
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
        EXPECT_EQ(images.pixelSize(png), (Size{static_cast<double>(c.width), static_cast<double>(c.height)}));
        const auto decoded = images.decode(png);
        EXPECT_EQ(decoded ? std::optional(decoded->size()) : std::nullopt, c.decoded)
            << c.width << " × " << c.height;
    }
}

// A dock item whose own icon is a 4000 × 4000 PNG of 60 KB draws from an image of the largest
// icon's size, not from 64 MB of pixels.
TEST(DesktopImages, AnItemsLargeIconIsDecodedAtTheLargestIconSize) {
    DesktopPlatform platform;
    const Bytes png = blankPng(4000, 4000);
    ASSERT_LT(png.size(), 100'000u);
    const DockItem item(DockItem::Kind::url(*Url::parse("https://example.org")), std::nullopt, png);
    EXPECT_EQ(item.resolvedIcon().size(), (Size{256, 256}));
}

} // namespace
} // namespace korvane
