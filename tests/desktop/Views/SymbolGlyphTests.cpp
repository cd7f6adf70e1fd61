#include "Platform/SymbolName.hpp"
#include "Views/SymbolGlyph.hpp"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace korvane {
namespace {

// Pixels a person would see: more than faintly covered.
int inkedPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixelColor(x, y).alpha() > 128 ? 1 : 0;
        }
    }
    return count;
}

class SymbolGlyphTest : public ::testing::Test {
protected:
    // Where a desktop session looks for icon themes; the offscreen platform names none.
    SymbolGlyphTest() : searchPaths_(QIcon::themeSearchPaths()), theme_(QIcon::themeName()) {
        QIcon::setThemeSearchPaths({QStringLiteral("/usr/share/icons")});
    }
    ~SymbolGlyphTest() override {
        QIcon::setThemeSearchPaths(searchPaths_);
        QIcon::setThemeName(theme_);
    }

private:
    QStringList searchPaths_;
    QString theme_;
};

// The complete theme the host installs, and a desktop whose theme has none of the symbols: there
// the font's glyphs must stand in, or the symbol would draw nothing.
TEST_F(SymbolGlyphTest, EverySymbolTheCodeCanAskForDrawsWithTheIconThemeAndWithoutIt) {
    for (const QString& theme : {QStringLiteral("Adwaita"), QStringLiteral("hicolor")}) {
        QIcon::setThemeName(theme);
        for (const std::string_view name : allSymbolNames) {
            SCOPED_TRACE(theme.toStdString() + " " + std::string(name));
            const QImage image = symbolImage(name, 32);
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.size(), QSize(32, 32));
            EXPECT_GE(inkedPixels(image), 12);
        }
    }
}

// Runs of inked pixels along the middle row: a ring holding a dot crosses the ring, the dot and
// the ring again; a plain disc is one run.
int inkedRunsAcrossTheMiddle(const QImage& image) {
    int runs = 0;
    bool inside = false;
    for (int x = 0; x < image.width(); ++x) {
        const bool inked = image.pixelColor(x, image.height() / 2).alpha() > 128;
        runs += inked && !inside ? 1 : 0;
        inside = inked;
    }
    return runs;
}

TEST_F(SymbolGlyphTest, TheRecordSymbolIsARingHoldingADotWithTheIconThemeAndWithoutIt) {
    for (const QString& theme : {QStringLiteral("Adwaita"), QStringLiteral("hicolor")}) {
        QIcon::setThemeName(theme);
        SCOPED_TRACE(theme.toStdString());
        EXPECT_EQ(inkedRunsAcrossTheMiddle(symbolImage(namedSymbol("record.circle"), 48)), 3);
    }
}

TEST_F(SymbolGlyphTest, TintedSymbolsTakeTheColourAndUnknownNamesHaveNoImage) {
    QIcon::setThemeName(QStringLiteral("Adwaita"));
    const QColor orange(255, 149, 0);
    const QImage tinted = tintedSymbolImage(namedSymbol("power"), 24, orange);
    ASSERT_GT(inkedPixels(tinted), 0);
    for (int y = 0; y < tinted.height(); ++y) {
        for (int x = 0; x < tinted.width(); ++x) {
            const QColor pixel = tinted.pixelColor(x, y);
            if (pixel.alpha() == 255) {
                EXPECT_EQ(pixel.rgb(), orange.rgb());
            }
        }
    }
    EXPECT_TRUE(symbolImage("no.such.symbol", 24).isNull());
    EXPECT_TRUE(symbolIcon("no.such.symbol", orange, orange).isNull());
}

// A theme whose "−" is a bar one unit thick between two rows of its 16-unit grid, as a thin stroke
// falls at sizes off the grid: no pixel is covered whole, yet the tinted symbol must show its
// full colour, or an enabled button's symbol looks disabled.
TEST_F(SymbolGlyphTest, AThinStrokeCoveringNoPixelWholeStillTakesTheFullColour) {
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("Thin/scalable/actions")));
    const auto write = [&](const QString& path, const QByteArray& text) {
        QFile file(QDir(folder.path()).filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write(QStringLiteral("Thin/index.theme"),
          "[Icon Theme]\nName=Thin\nDirectories=scalable/actions\n\n[scalable/actions]\nSize=16\n"
          "MinSize=8\nMaxSize=512\nType=Scalable\n");
    write(QStringLiteral("Thin/scalable/actions/list-remove-symbolic.svg"),
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 16 16\">"
          "<path d=\"M1 7.5h14v1H1z\" fill=\"#2e3436\"/></svg>");
    QIcon::setThemeSearchPaths({folder.path()});
    QIcon::setThemeName(QStringLiteral("Thin"));
    const QColor ink(30, 30, 30);
    for (const int side : {16, 22, 24, 32}) {
        SCOPED_TRACE(side);
        const QImage tinted = tintedSymbolImage(namedSymbol("minus"), side, ink);
        int strongest = 0;
        for (int y = 0; y < tinted.height(); ++y) {
            for (int x = 0; x < tinted.width(); ++x) {
                strongest = std::max(strongest, tinted.pixelColor(x, y).alpha());
            }
        }
        EXPECT_EQ(strongest, 255);
        EXPECT_GT(inkedPixels(tinted), side / 2) << "the bar spans the symbol";
    }
}

} // namespace
} // namespace korvane
