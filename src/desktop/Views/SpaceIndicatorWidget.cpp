/*
 * Paints a dock tile holding two readouts, the space text and the number of running applications,
 * each a symbol with a line of text. The constructor ties repaints to the three published values
 * behind them. Each paint asks the view afresh for texts, font sizes and colour, measures the
 * texts, has the view lay them out and draws into the frames it returns.
 */
#include "Views/SpaceIndicatorWidget.hpp"

#include "Views/DockWidgetTile.hpp"
#include "Views/DockWidgetTilePainter.hpp"
#include "Views/MonospacedDigits.hpp"

#include <QFontMetricsF>
#include <QPainter>

namespace korvane {
namespace {

QRectF qt(const Rect& rect) {
    return {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
}

// The width is the text's advance, not its inked bounds; the height is the font's own, the same
// whatever the text says.
Size measure(const QFont& font, const QString& text) {
    const QFontMetricsF metrics(font);
    return {metrics.horizontalAdvance(text), metrics.height()};
}

// One readout: its symbol, then its text shrunk into its frame.
void paintReadout(QPainter& painter, const SpaceIndicatorWidgetView::ReadoutFrames& frames,
                  const char* symbol, double symbolOpacity, const QString& text, const QFont& font,
                  const Color& color, double textOpacity) {
    DockWidgetTilePainter::paintSymbol(painter, qt(frames.symbol), symbol, color, symbolOpacity);
    DockWidgetTilePainter::paintLine(painter, qt(frames.text), text, font, color, textOpacity,
                                     SpaceIndicatorWidgetView::minimumScaleFactor);
}

} // namespace

SpaceIndicatorWidget::SpaceIndicatorWidget(std::unique_ptr<SpaceIndicatorWidgetView> view, QWidget* parent)
    : ViewTileWidget(std::move(view), parent) {
    // `view` was moved from in the initialiser list, so the monitors are reached through the
    // base's view_.
    repaintOn(view_->spaces().activeSpaceNumber);
    repaintOn(view_->spaces().spaceCount);
    repaintOn(view_->runningApps().runningBundleURLs);
}

void SpaceIndicatorWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const DockStyle& style = view_->style;
    // Comes before the readouts, which are laid out inside the rectangle it returns.
    const QRectF content = DockWidgetTilePainter::paintTile(painter, rect(), style);
    // Digits of one width: a readout keeps its place as its numbers change.
    const QFont primary =
        monospacedDigits(DockWidgetTilePainter::font(view_->primaryFontSize(), QFont::DemiBold));
    const QFont secondary =
        monospacedDigits(DockWidgetTilePainter::font(view_->secondaryFontSize(), QFont::Medium));
    const QString spaceText = QString::fromStdString(view_->spaceText());
    const QString appsText = QString::number(view_->runningAppCount());
    // Measured in the same fonts that draw the texts below; another font here would give frames
    // that do not match.
    const auto layout = view_->layoutReadouts({content.x(), content.y(), content.width(), content.height()},
                                              {measure(primary, spaceText), measure(secondary, appsText)});
    const Color color = view_->labelColor();
    paintReadout(painter, layout.spaceReadout, SpaceIndicatorWidgetView::spaceSymbol,
                 SpaceIndicatorWidgetView::spaceSymbolOpacity, spaceText, primary, color, 1);
    // Symbol and text share one opacity here, while the space readout's text is drawn at 1.
    paintReadout(painter, layout.appReadout, SpaceIndicatorWidgetView::appSymbol,
                 SpaceIndicatorWidgetView::appReadoutOpacity, appsText, secondary, color,
                 SpaceIndicatorWidgetView::appReadoutOpacity);
}

} // namespace korvane
