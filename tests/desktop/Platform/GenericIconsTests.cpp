#include "ArrivedImages.hpp"
#include "Platform/DesktopImages.hpp"
#include "Platform/DesktopWorkspace.hpp"
#include "Platform/GenericIcons.hpp"
#include "Platform/QtScheduler.hpp"

#include <QIcon>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

namespace korvane {
namespace {

const std::pair<const char*, QImage (*)(int)> icons[] = {
    {"file", GenericIcons::file},
    {"folder", GenericIcons::folder},
    {"warning", GenericIcons::warning},
};

// Each is drawn at the size asked, from the smallest a menu shows to the largest a dock does: a
// shape in the middle, nothing in the corners.
TEST(GenericIconsTest, eachIconIsDrawnAtTheSizeAsked) {
    for (const auto& [name, draw] : icons) {
        for (const int side : {16, 48, 256}) {
            const QImage image = draw(side);
            ASSERT_EQ(image.size(), QSize(side, side)) << name << " at " << side;
            EXPECT_EQ(image.pixelColor(side / 2, side / 2).alpha(), 255) << name << " at " << side;
            EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << name << " at " << side;
            EXPECT_EQ(image.pixelColor(side - 1, side - 1).alpha(), 0) << name << " at " << side;
        }
    }
}

// A file or folder that no icon theme has an icon for shows korvane's own, not Qt's, which would
// come from the theme through Qt's loader.
TEST(GenericIconsTest, aFileWithoutAThemeIconShowsTheGenericIcon) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QStringList fallbackPaths = QIcon::fallbackSearchPaths();
    QIcon::setThemeSearchPaths({folder.filePath("icons")});
    QIcon::setFallbackSearchPaths({folder.filePath("pixmaps")});
    const std::filesystem::path notes = folder.filePath("notes.txt").toStdString();
    std::ofstream(notes) << "text";

    QtScheduler scheduler;
    const DesktopEntryIndex entries;
    DesktopImages images(scheduler);
    const DesktopWorkspace workspace(scheduler, entries, images);
    const auto pixels = [&](const std::filesystem::path& path) {
        const Image icon = test::whenArrived(images, [&] { return workspace.iconForFile(path); });
        return icon.isEmpty() ? QImage() : dynamic_cast<const QtImage&>(*icon.representation()).image();
    };
    const int side = DesktopImages::largestIconPixels();
    EXPECT_EQ(pixels(notes), GenericIcons::file(side));
    EXPECT_EQ(pixels(folder.path().toStdString()), GenericIcons::folder(side));
    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setFallbackSearchPaths(fallbackPaths);
}

} // namespace
} // namespace korvane
