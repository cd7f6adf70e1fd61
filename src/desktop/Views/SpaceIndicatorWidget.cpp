#include "Views/SpaceIndicatorWidget.hpp"

#include "Views/DockWidgetTile.hpp"
#include "Views/DockWidgetTilePainter.hpp"

#include <QFontMetricsF>
#include <QPainter>

namespace korvane {
namespace {

// One readout: a symbol and a text side by side, `spacing` apart, centred on `centre`.
void paintReadout(QPainter& painter, QPointF centre, const char* symbol, double symbolSize,
                  const QString& text, const QFont& font, const Color& color, double textOpacity,
                  double symbolOpacity) {
    const double textWidth = QFontMetricsF(font).horizontalAdvance(text);
    const double height = std::max(symbolSize, QFontMetricsF(font).height());
    const double width = symbolSize + SpaceIndicatorWidgetView::readoutSpacing + textWidth;
    const double left = centre.x() - width / 2;
    DockWidgetTilePainter::paintSymbol(painter,
                                       QRectF(left, centre.y() - symbolSize / 2, symbolSize, symbolSize),
                                       symbol, color, symbolOpacity);
    DockWidgetTilePainter::paintLine(painter,
                                     QRectF(left + symbolSize + SpaceIndicatorWidgetView::readoutSpacing,
                                            centre.y() - height / 2, textWidth, height),
                                     text, font, color, textOpacity,
                                     SpaceIndicatorWidgetView::minimumScaleFactor);
}

} // namespace

SpaceIndicatorWidget::SpaceIndicatorWidget(std::unique_ptr<SpaceIndicatorWidgetView> view, QWidget* parent)
    : ViewTileWidget(std::move(view), parent) {
    repaintOn(view_->spaces().activeSpaceNumber);
    repaintOn(view_->spaces().spaceCount);
    repaintOn(view_->runningApps().runningBundleURLs);
}

void SpaceIndicatorWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const DockStyle& style = view_->style;
    const QRectF content = DockWidgetTilePainter::paintTile(painter, rect(), style);
    const QFont primary = DockWidgetTilePainter::font(view_->primaryFontSize(), QFont::DemiBold);
    const QFont secondary = DockWidgetTilePainter::font(view_->secondaryFontSize(), QFont::Medium);
    const double spacing = view_->readoutsSpacing();
    // Beside each other in a horizontal dock, one above the other in a vertical one.
    const double half =
        (view_->stacksReadoutsVertically() ? QFontMetricsF(primary).height() : content.width() / 2) / 2;
    const QPointF spaceAt = view_->stacksReadoutsVertically()
                                ? QPointF(content.center().x(), content.center().y() - half - spacing / 2)
                                : QPointF(content.center().x() - half, content.center().y());
    const QPointF appsAt = view_->stacksReadoutsVertically()
                               ? QPointF(content.center().x(), content.center().y() + half + spacing / 2)
                               : QPointF(content.center().x() + half, content.center().y());
    const Color color = view_->labelColor();
    paintReadout(painter, spaceAt, SpaceIndicatorWidgetView::spaceSymbol, view_->symbolSize(),
                 QString::fromStdString(view_->spaceText()), primary, color, 1,
                 SpaceIndicatorWidgetView::spaceSymbolOpacity);
    paintReadout(painter, appsAt, SpaceIndicatorWidgetView::appSymbol, view_->appSymbolSize(),
                 QString::number(view_->runningAppCount()), secondary, color,
                 SpaceIndicatorWidgetView::appReadoutOpacity, SpaceIndicatorWidgetView::appReadoutOpacity);
    setAccessibleName(QString::fromStdString(view_->accessibilityLabel()));
}

} // namespace korvane
