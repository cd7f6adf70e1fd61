#include "Platform/DesktopImages.hpp"

#include <gtest/gtest.h>

namespace korvane {
namespace {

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

} // namespace
} // namespace korvane
