#include "EventLoopWait.hpp"
#include "Platform/DesktopImages.hpp"
#include "Platform/DesktopPlatform.hpp"
#include "Screenshots.hpp"
#include "Services/ScreenRecordingPermissionMonitor.hpp"
#include "Services/ThumbnailCache.hpp"
#include "Services/WindowEnumerator.hpp"
#include "Views/PreviewPopoverWidget.hpp"
#include "Views/ShellViewsHarness.hpp"
#include "Views/WindowPreview/FloatingDockPreviewPresenter.hpp"
#include "Views/WindowPreview/PreviewPopoverModel.hpp"
#include "Views/WindowPreview/PreviewPopoverView.hpp"

#include <QPainter>
#include <gtest/gtest.h>
#include <memory>

namespace korvane {
namespace {

constexpr std::uint32_t windowID = 7;
const QColor firstRows(255, 0, 0);
const QColor body(0, 0, 255);

// A window's image taller than a card's thumbnail area, its first rows a colour of their own.
QImage tallWindow() {
    QImage image(440, 320, QImage::Format_ARGB32_Premultiplied);
    image.fill(body);
    QPainter(&image).fillRect(0, 0, image.width(), 4, firstRows);
    return image;
}

int pixelsNear(const QImage& image, int row, const QColor& colour) {
    int count = 0;
    for (int x = 0; x < image.width(); ++x) {
        const QColor pixel = image.pixelColor(x, row);
        count += std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                             std::abs(pixel.blue() - colour.blue()) <
                         60
                     ? 1
                     : 0;
    }
    return count;
}

class PreviewPopoverWidgetTest : public ::testing::TestWithParam<bool> {
protected:
    bool dark() const { return GetParam(); }
    QString shot(const char* name) const {
        return QStringLiteral("%1-%2.png").arg(QString::fromUtf8(name), dark() ? "dark" : "light");
    }

    // A popover of one card whose window has `image` as its thumbnail.
    std::unique_ptr<PreviewPopoverWidget> popover(const QImage& image) {
        // As on X11, where nothing stands between korvane and the windows' images: no banner.
        ScreenRecordingPermissionMonitor::shared().status = ScreenRecordingPermissionMonitor::Status::granted;
        auto model = std::make_shared<PreviewPopoverModel>(
            DockItem(DockItem::Kind::app(Url::fileUrl("/usr/share/applications/editor.desktop", false)),
                     std::nullopt, std::nullopt),
            DockPreviewMetrics::StripAxis::horizontal,
            PreviewPopoverModel::Services{platform.scheduler(), WindowEnumerator::shared(),
                                          ThumbnailCache::shared(),
                                          ScreenRecordingPermissionMonitor::shared()});
        SystemWindow window;
        window.windowID = windowID;
        window.title = "Notes";
        model->items = {PreviewItem::windowItem(window)};
        model->thumbnails = {{windowID, DesktopImages::fromQImage(image)}};
        model->hasLoadedItems = true;
        const Size size = DockPreviewMetrics::panelSize(1, DockPreviewMetrics::StripAxis::horizontal, false);
        auto widget = std::make_unique<PreviewPopoverWidget>(nullptr);
        widget->setView(std::make_shared<PreviewPopoverView>(
            model, ScreenRecordingPermissionMonitor::shared(), FloatingDockPreviewPresenter::shared(), size));
        widget->setOpaque(true);
        widget->resize(static_cast<int>(size.width), static_cast<int>(size.height));
        widget->show();
        return widget;
    }

    test::ScopedPalette palette{GetParam()};
    DesktopPlatform platform;
};

INSTANTIATE_TEST_SUITE_P(LightAndDark, PreviewPopoverWidgetTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "dark" : "light"; });

TEST_P(PreviewPopoverWidgetTest, aCardsThumbnailStartsWithTheWindowsFirstRowsRightUnderTheTitleBar) {
    const auto widget = popover(tallWindow());
    const QImage image = widget->grab().toImage();
    test::keepScreenshot(image, shot("preview-popover-tall-window"));
    const auto card = widget->view()->layout().cards.at(0);
    const int top = static_cast<int>(card.thumbnailArea.minY());
    // The first row under the title bar is the window's first, not one from further down.
    EXPECT_GT(pixelsNear(image, top, firstRows), 200);
    EXPECT_EQ(pixelsNear(image, top - 1, firstRows), 0) << "nothing of the window over the title bar";
    EXPECT_GT(pixelsNear(image, top + 10, body), 200);
}

// Drawn from the palette at every paint: after a switch it draws as one built in the new palette.
TEST_P(PreviewPopoverWidgetTest, anOpenPopoverDrawsAsAFreshOneAfterTheDesktopSwitchesScheme) {
    const auto switched = popover(tallWindow());
    test::ScopedPalette other{!dark()};
    ASSERT_TRUE(test::waitUntil([&] { return switched->palette() == QApplication::palette(); }));
    const auto fresh = popover(tallWindow());
    const QImage after = switched->grab().toImage();
    test::keepScreenshot(after, shot("preview-popover-after-switch"));
    EXPECT_EQ(after, fresh->grab().toImage());
}

} // namespace
} // namespace korvane
