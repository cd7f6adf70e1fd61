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

#include <QApplication>
#include <QEnterEvent>
#include <QPaintEngine>
#include <QPainter>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace korvane {
namespace {

const QColor topRows(255, 0, 0);
const QColor body(0, 0, 255);
const QColor bottomRows(0, 160, 0);

// A window's image taller than a card's thumbnail area: its top and bottom quarters each a colour
// of their own.
QImage tallWindow() {
    QImage image(440, 320, QImage::Format_ARGB32_Premultiplied);
    image.fill(body);
    QPainter painter(&image);
    painter.fillRect(0, 0, image.width(), image.height() / 4, topRows);
    painter.fillRect(0, image.height() * 3 / 4, image.width(), image.height() / 4, bottomRows);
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

// A device that draws nothing and counts the images of one size drawn on it: a card's thumbnail
// is the only image of its size that the popover draws.
class ImageCounter final : public QPaintDevice {
public:
    ImageCounter(QSize size, QSize counted) : size_(size), engine_(counted) {}
    ~ImageCounter() override = default;
    int count() const { return engine_.count; }
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmWidthMM:
            return size_.width() * 254 / 960;
        case PdmHeightMM:
            return size_.height() * 254 / 960;
        case PdmNumColors:
            return std::numeric_limits<int>::max();
        case PdmDevicePixelRatio:
            return 1;
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    class Engine final : public QPaintEngine {
    public:
        explicit Engine(QSize counted) : QPaintEngine(AllFeatures), counted_(counted) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap& pixmap, const QRectF&) override {
            count += pixmap.size() == counted_ ? 1 : 0;
        }
        void drawImage(const QRectF&, const QImage& image, const QRectF&, Qt::ImageConversionFlags) override {
            count += image.size() == counted_ ? 1 : 0;
        }
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        void drawTextItem(const QPointF&, const QTextItem&) override {}
        Type type() const override { return QPaintEngine::User; }
        int count = 0;

    private:
        QSize counted_;
    };

    QSize size_;
    mutable Engine engine_;
};

class PreviewPopoverWidgetTest : public ::testing::TestWithParam<bool> {
protected:
    bool dark() const { return GetParam(); }
    QString shot(const char* name) const {
        return QStringLiteral("%1-%2.png").arg(QString::fromUtf8(name), dark() ? "dark" : "light");
    }

    // A popover of `count` cards whose windows have `image` as their thumbnail.
    std::unique_ptr<PreviewPopoverWidget> popover(const QImage& image, int count = 1) {
        // As on X11, where nothing stands between korvane and the windows' images: no banner.
        ScreenRecordingPermissionMonitor::shared().status = ScreenRecordingPermissionMonitor::Status::granted;
        auto model = std::make_shared<PreviewPopoverModel>(
            DockItem(DockItem::Kind::app(Url::fileUrl("/usr/share/applications/editor.desktop", false)),
                     std::nullopt, std::nullopt),
            DockPreviewMetrics::StripAxis::horizontal,
            PreviewPopoverModel::Services{platform.scheduler(), WindowEnumerator::shared(),
                                          ThumbnailCache::shared(),
                                          ScreenRecordingPermissionMonitor::shared()});
        std::vector<PreviewItem> items;
        std::map<std::uint32_t, Image> thumbnails;
        for (int i = 1; i <= count; ++i) {
            SystemWindow window;
            window.windowID = static_cast<std::uint32_t>(i);
            window.title = "Notes " + std::to_string(i);
            items.push_back(PreviewItem::windowItem(window));
            thumbnails.emplace(window.windowID, DesktopImages::fromQImage(image));
        }
        model->items = items;
        model->thumbnails = thumbnails;
        model->hasLoadedItems = true;
        const Size size =
            DockPreviewMetrics::panelSize(count, DockPreviewMetrics::StripAxis::horizontal, false);
        auto widget = std::make_unique<PreviewPopoverWidget>(nullptr);
        widget->setView(std::make_shared<PreviewPopoverView>(
            model, ScreenRecordingPermissionMonitor::shared(), FloatingDockPreviewPresenter::shared(), size));
        widget->setReduceTransparency(true);
        widget->resize(static_cast<int>(size.width), static_cast<int>(size.height));
        widget->show();
        return widget;
    }

    test::ScopedPalette palette{GetParam()};
    DesktopPlatform platform;
};

INSTANTIATE_TEST_SUITE_P(LightAndDark, PreviewPopoverWidgetTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "dark" : "light"; });

TEST_P(PreviewPopoverWidgetTest, aTallWindowsThumbnailIsCentredLosingItsTopAndBottomAlike) {
    const auto widget = popover(tallWindow());
    const QImage image = widget->grab().toImage();
    test::keepScreenshot(image, shot("preview-popover-tall-window"));
    const auto card = widget->view()->layout().cards.at(0);
    const int top = static_cast<int>(card.thumbnailArea.minY());
    // The area's last row lies under the card's ring: counted from the one above it.
    const int bottom = static_cast<int>(card.thumbnailArea.maxY()) - 2;
    const auto rowsOf = [&](const QColor& colour, int from, int step) {
        int rows = 0;
        for (int row = from; pixelsNear(image, row, colour) > 150; row += step) {
            ++rows;
        }
        return rows;
    };
    // Scaled to 220 × 160 in an area 132 high: 14 rows go at each end, leaving 26 of each band.
    const int topBand = rowsOf(topRows, top, 1);
    const int bottomBand = rowsOf(bottomRows, bottom, -1) + 1;
    EXPECT_NEAR(topBand, 26, 1);
    EXPECT_NEAR(bottomBand, 26, 1);
    EXPECT_GT(pixelsNear(image, (top + bottom) / 2, body), 150);
    EXPECT_EQ(pixelsNear(image, top - 1, topRows), 0) << "nothing of the window over the title bar";
}

// A strip of many windows shows a few cards; the others are not drawn, nor are the cards outside
// the part of the panel being drawn again.
TEST_P(PreviewPopoverWidgetTest, onlyTheCardsInThePartBeingDrawnAreDrawn) {
    const QImage image = tallWindow();
    const auto widget = popover(image, 50);
    const PreviewPopoverLayout layout = widget->view()->layout();
    ASSERT_EQ(layout.cards.size(), 50u);
    const auto drawnIn = [&](const QRect& part) {
        ImageCounter counter(widget->size(), image.size());
        widget->render(&counter, part.topLeft(), QRegion(part), QWidget::DrawChildren);
        return counter.count();
    };
    const QRect all = widget->rect();
    const int shown = static_cast<int>(
        PreviewPopoverView::cardsShownIn(layout, Rect(all.x(), all.y(), all.width(), all.height())).size());
    EXPECT_GE(shown, 2);
    EXPECT_LE(shown, 8);
    EXPECT_EQ(drawnIn(all), shown);
    const Rect second = layout.cards.at(1).thumbnailArea;
    EXPECT_EQ(drawnIn(QRect(static_cast<int>(second.midX()), static_cast<int>(second.midY()), 10, 10)), 1);
}

// Where a compositor blends the translucent surface, the panel's shadow shows through it: darker
// away from the top edge, where the shadow, falling downward, is only its blurred edge. Without
// one the surface is opaque and nothing shows through.
TEST_P(PreviewPopoverWidgetTest, thePanelsShadowShowsThroughTheTranslucentSurfaceOnly) {
    const auto widget = popover(tallWindow());
    const auto alphaAt = [&](bool opaque, QPoint point) {
        widget->setReduceTransparency(opaque);
        QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        if (!opaque) {
            test::keepScreenshot(image, shot("preview-popover-translucent"));
        }
        return qAlpha(image.pixel(point));
    };
    const int middle = widget->width() / 2;
    // In the padding above and below the card.
    const QPoint nearTop(middle, 1);
    const QPoint nearBottom(middle, widget->height() - 4);
    EXPECT_GE(alphaAt(false, nearBottom) - alphaAt(false, nearTop), 5);
    EXPECT_EQ(alphaAt(true, nearBottom), 255);
    EXPECT_EQ(alphaAt(true, nearTop), 255);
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

// The popover may open beneath a pointer at rest, or come back there, as when the user clicks again,
// and its cards may come or change under a pointer that does not move: the card under the pointer
// is the hovered one all the same.
TEST_P(PreviewPopoverWidgetTest, theCardUnderAPointerAtRestIsHovered) {
    const auto widget = popover(tallWindow(), 2);
    const auto& view = widget->view();
    const WindowPreviewCard second = view->layout(0).cards.at(1);
    const QPointF at(second.thumbnailArea.midX(), second.thumbnailArea.midY());
    QEnterEvent enter(at, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget.get(), &enter);
    EXPECT_EQ(*view->model()->hoveredItemID, std::optional(second.id));

    std::vector<PreviewItem> others;
    for (const std::uint32_t id : {7U, 8U}) {
        SystemWindow window;
        window.windowID = id;
        window.title = "Notes " + std::to_string(id);
        others.push_back(PreviewItem::windowItem(window));
    }
    view->model()->items = others;
    EXPECT_EQ(*view->model()->hoveredItemID, std::optional(others[1].id));
}

} // namespace
} // namespace korvane
