#include "ArrivedImages.hpp"
#include "Platform/DesktopImages.hpp"
#include "Platform/DesktopPlatform.hpp"
#include "Platform/DesktopWorkspace.hpp"
#include "Platform/IconThemeSettings.hpp"
#include "Platform/QtScheduler.hpp"
#include "Platform/ThemeIcons.hpp"

#include <QDir>
#include <QIcon>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <malloc.h>

namespace korvane {
namespace {

// What the process's heap holds.
std::size_t heldBytes() {
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

QColor colourOf(const QImage& image) {
    return image.isNull() ? QColor() : image.pixelColor(0, 0);
}

// Icon themes of the test's own in a temporary folder, Qt's only theme folders while it runs.
class ThemeIconsTest : public ::testing::Test {
protected:
    // The icon as the platform gives it once it has arrived.
    QImage themeIcon(const QString& name, int side) {
        return test::whenArrived(platform_.images(), [&] { return ThemeIcons::image(name, side); })
            .value_or(QImage());
    }

    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        QIcon::setThemeSearchPaths({icons()});
        QIcon::setFallbackSearchPaths({folder_.filePath("pixmaps")});
        QIcon::setThemeName("Test");
    }
    void TearDown() override {
        QIcon::setThemeSearchPaths(searchPaths_);
        QIcon::setFallbackSearchPaths(fallbackPaths_);
        QIcon::setThemeName(theme_);
    }

    QString icons() const { return folder_.filePath("icons"); }

    // `theme`'s index: its folders of fixed sizes ("48x48/apps" holds 48 pixels).
    void writeTheme(const QString& theme, const QString& inherits, const QStringList& directories) {
        ASSERT_TRUE(QDir().mkpath(icons() + '/' + theme));
        std::ofstream index((icons() + '/' + theme + "/index.theme").toStdString());
        index << "[Icon Theme]\nName=" << theme.toStdString() << "\nInherits=" << inherits.toStdString()
              << "\nDirectories=" << directories.join(',').toStdString() << "\n";
        for (const QString& directory : directories) {
            index << "\n[" << directory.toStdString()
                  << "]\nSize=" << directory.section('x', 0, 0).toStdString() << "\nType=Fixed\n";
        }
    }

    // A PNG of one colour at `path` under the folder.
    void writeIcon(const QString& path, int side, const QColor& colour) {
        const QString file = folder_.filePath(path);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(file, "PNG"));
    }

    QTemporaryDir folder_;
    DesktopPlatform platform_;

private:
    const QStringList searchPaths_ = QIcon::themeSearchPaths();
    const QStringList fallbackPaths_ = QIcon::fallbackSearchPaths();
    const QString theme_ = QIcon::themeName();
};

// Every item that shows one icon asks for it: it is looked up and read once per size and theme. A
// file gone since is still drawn; another size, or the same name in another theme, is read anew.
TEST_F(ThemeIconsTest, AnIconAskedAgainIsNeitherLookedUpNorReadAgain) {
    writeTheme("Test", "", {"48x48/apps"});
    writeTheme("Other", "", {"48x48/apps"});
    writeIcon("icons/Test/48x48/apps/shared.png", 48, Qt::red);
    writeIcon("icons/Other/48x48/apps/shared.png", 48, Qt::blue);
    EXPECT_EQ(colourOf(themeIcon("shared", 48)), QColor(Qt::red));
    ASSERT_TRUE(QFile::remove(folder_.filePath("icons/Test/48x48/apps/shared.png")));
    EXPECT_EQ(colourOf(themeIcon("shared", 48)), QColor(Qt::red));
    EXPECT_TRUE(themeIcon("shared", 40).isNull());
    QIcon::setThemeName("Other");
    EXPECT_EQ(colourOf(themeIcon("shared", 48)), QColor(Qt::blue));
}

// A theme icon of 4096 × 4096 pixels in a 256-pixel folder, as anyone can put one in their home's
// theme, whether an entry names it, a file's type or a symbol: what is kept is the icon at the size
// drawn, never the file's full pixels.
TEST_F(ThemeIconsTest, ALargeThemeIconIsKeptOnlyAtTheSizeDrawn) {
    writeTheme("Test", "", {"256x256/apps", "256x256/mimetypes"});
    writeIcon("icons/Test/256x256/apps/bomb.png", 4096, QColor(40, 120, 200));
    writeIcon("icons/Test/256x256/apps/web-browser.png", 4096, QColor(40, 120, 200));
    writeIcon("icons/Test/256x256/mimetypes/text-plain.png", 4096, QColor(40, 120, 200));
    const std::filesystem::path entry = folder_.filePath("org.example.Bomb.desktop").toStdString();
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Bomb\nExec=true\nIcon=bomb\n";
    const std::filesystem::path notes = folder_.filePath("notes.txt").toStdString();
    std::ofstream(notes) << "text";

    auto& images = platform_.images();
    const auto arrived = [&](std::function<Image()> ask) { return test::whenArrived(images, ask); };
    const std::pair<const char*, std::function<Image()>> reads[] = {
        {"an entry's icon",
         [&] { return arrived([&] { return platform_.workspace().iconForFile(entry); }); }},
        {"a file's type icon",
         [&] { return arrived([&] { return platform_.workspace().iconForFile(notes); }); }},
        {"a symbol",
         [&] {
             themeIcon("web-browser", DesktopImages::largestIconPixels());
             return images.systemSymbol("link.circle.fill");
         }},
    };
    constexpr std::size_t fullImage = 4096 * 4096 * 4;
    for (const auto& [what, read] : reads) {
        const std::size_t before = heldBytes();
        {
            const Image icon = read();
            EXPECT_EQ(icon.size(), (Size{256, 256})) << what;
        }
        EXPECT_LT(heldBytes(), before + fullImage / 4) << what << " keeps the file's pixels";
    }
}

// Qt's own loader reads a theme's index whole and checks every folder it lists, on the main
// thread, wherever a widget asks it for an icon: once korvane has taken the theme's folders, Qt
// finds no theme at all, while korvane's own lookups still find the icons.
TEST_F(ThemeIconsTest, QtsOwnLoaderFindsNoThemeOnceKorvaneTookItsFolders) {
    writeTheme("Test", "", {"48x48/places"});
    writeIcon("icons/Test/48x48/places/folder.png", 48, Qt::red);
    ASSERT_FALSE(QIcon::fromTheme("folder").isNull()) << "Qt's loader reads the theme";
    IconThemeSettings::takeFoldersFromQt();
    EXPECT_TRUE(QIcon::fromTheme("folder").isNull());
    EXPECT_EQ(colourOf(themeIcon("folder", 48)), QColor(Qt::red));
}

} // namespace
} // namespace korvane
