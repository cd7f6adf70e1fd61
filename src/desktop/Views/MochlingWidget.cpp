/*
 * Paints a face with a name under it as one centred block, and passes both a mouse click and the
 * accessible action to the view's pet(). Painting reads the face, colour and sizes from the view
 * each time, so a tick or a change in the store only has to ask for a repaint.
 */
#include "Views/MochlingWidget.hpp"

#include "Views/AccessibleRole.hpp"
#include "Views/DockWidgetTile.hpp"
#include "Views/DockWidgetTilePainter.hpp"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

namespace korvane {

MochlingWidget::MochlingWidget(std::unique_ptr<MochlingWidgetView> view, QWidget* parent)
    : ViewTileWidget(std::move(view), parent) {
    installAccessibleFactory();
    setAccessibleRole(*this, QAccessible::Button);
    setToolTip(QString::fromStdString(view_->tooltip()));
    repaintOn(view_->ticker().now);
    repaintOn(view_->store().states);
}

QStringList MochlingWidget::accessibleActionNames() const {
    return {QString::fromUtf8(MochlingWidgetView::accessibilityActionName)};
}

void MochlingWidget::doAccessibleAction(const QString& name) {
    // Names other than the one accessibleActionNames() offers are ignored.
    if (name == QString::fromUtf8(MochlingWidgetView::accessibilityActionName)) {
        view_->pet();
    }
}

void MochlingWidget::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the widget that was pressed even when the pointer has left it, so
    // dragging off the tile before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        view_->pet();
    }
}

QFont MochlingWidget::faceFont(double pixelSize) {
    return DockWidgetTilePainter::font(pixelSize, QFont::Medium);
}

void MochlingWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const DockStyle& style = view_->style;
    const QRectF content = DockWidgetTilePainter::paintTile(painter, rect(), style);
    const QFont faceFont = MochlingWidget::faceFont(view_->faceSize());
    const QFont nameFont = DockWidgetTilePainter::font(view_->nameFontSize(), QFont::Medium);
    // Heights come from the unscaled fonts, so the name's line stays put even when a wide face is
    // drawn smaller.
    const double faceHeight = QFontMetricsF(faceFont).height();
    const double nameHeight = QFontMetricsF(nameFont).height();
    // Centres both lines together: heights of 20 and 10 with a spacing of 2 make 32, so around a
    // centre of y = 32 the face starts at 16 and the name at 38.
    const double top = content.center().y() - (faceHeight + MochlingWidgetView::lineSpacing + nameHeight) / 2;
    const Color color = view_->labelColor();
    DockWidgetTilePainter::paintLine(painter, QRectF(content.left(), top, content.width(), faceHeight),
                                     QString::fromStdString(view_->face()), faceFont, color, 1,
                                     MochlingWidgetView::faceMinimumScaleFactor);
    DockWidgetTilePainter::paintLine(
        painter,
        QRectF(content.left(), top + faceHeight + MochlingWidgetView::lineSpacing, content.width(),
               nameHeight),
        QString::fromStdString(view_->config.name), nameFont, color, MochlingWidgetView::nameOpacity, 1);
}

} // namespace korvane
