#include "Views/MochlingWidget.hpp"

#include "Views/DockWidgetTile.hpp"
#include "Views/DockWidgetTilePainter.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

namespace korvane {
namespace {

// The pet for assistive technologies: a button named by the view, with its one action "Pet",
// which pets it as a click does.
class MochlingAccessible final : public QAccessibleWidget {
public:
    explicit MochlingAccessible(MochlingWidget* widget) : QAccessibleWidget(widget, QAccessible::Button) {}

    QStringList actionNames() const override { return {petAction()}; }
    void doAction(const QString& name) override {
        if (name == petAction()) {
            static_cast<MochlingWidget*>(widget())->view().pet();
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    static QString petAction() { return QString::fromUtf8(MochlingWidgetView::accessibilityActionName); }
};

QAccessibleInterface* accessibleMochling(const QString&, QObject* object) {
    auto* widget = dynamic_cast<MochlingWidget*>(object);
    return widget != nullptr ? new MochlingAccessible(widget) : nullptr;
}

} // namespace

MochlingWidget::MochlingWidget(std::unique_ptr<MochlingWidgetView> view, QWidget* parent)
    : ViewTileWidget(std::move(view), parent) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleMochling);
        return true;
    }();
    (void)factoryInstalled;
    setToolTip(QString::fromStdString(view_->tooltip()));
    repaintOn(view_->ticker().now);
    repaintOn(view_->store().states);
}

void MochlingWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        view_->pet();
    }
}

void MochlingWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const DockStyle& style = view_->style;
    const QRectF content = DockWidgetTilePainter::paintTile(painter, rect(), style);
    const QFont faceFont = DockWidgetTilePainter::font(view_->faceSize(), QFont::Medium);
    const QFont nameFont = DockWidgetTilePainter::font(view_->nameFontSize(), QFont::Medium);
    const double faceHeight = QFontMetricsF(faceFont).height();
    const double nameHeight = QFontMetricsF(nameFont).height();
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
    setAccessibleName(QString::fromStdString(view_->accessibilityLabel()));
}

} // namespace korvane
