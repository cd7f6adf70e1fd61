/*
 * Paints a clock tile and turns a left click into opening the calendar. What to show comes from
 * view_: each paint asks it for a face, either digital text lines or an analog dial, and hands
 * that to paintDigital or paintAnalog with the tile's inset content rectangle. Both draw in the
 * widget's own coordinates, over the background painted first.
 */
#include "Views/ClockWidget.hpp"

#include "Views/AccessibleRole.hpp"
#include "Views/DockBackgroundPainter.hpp"
#include "Views/DockWidgetTile.hpp"
#include "Views/DockWidgetTilePainter.hpp"
#include "Views/MonospacedDigits.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace korvane {
namespace {

QFont::Weight qWeight(ClockWidgetView::FontWeight weight) {
    switch (weight) {
    case ClockWidgetView::FontWeight::light:
        return QFont::Light;
    case ClockWidgetView::FontWeight::regular:
        return QFont::Normal;
    case ClockWidgetView::FontWeight::medium:
        return QFont::Medium;
    case ClockWidgetView::FontWeight::semibold:
        return QFont::DemiBold;
    }
    // Reached only by a value outside the enumerators; with no default label the compiler can warn
    // about a weight without a case.
    return QFont::Normal;
}

// A line whose digits are of one width keeps its place from tick to tick. Qt has no rounded
// design to ask for: the desktop's own face stands in.
QFont lineFont(const ClockWidgetView::TextLine& line) {
    const QFont font = DockWidgetTilePainter::font(line.fontSize, qWeight(line.weight));
    return line.monospacedDigits ? monospacedDigits(font) : font;
}

} // namespace

ClockWidget::ClockWidget(std::unique_ptr<ClockWidgetView> view, QWidget* parent)
    : ViewTileWidget(std::move(view), parent) {
    // Before the first name: naming the tile makes its accessible interface, which keeps its role.
    setAccessibleRole(*this, QAccessible::Button);
    repaintOn(view_->ticker().now);
}

// Hides QWidget::update(), so asking a ClockWidget for a plain repaint needs the base class named.
void ClockWidget::update(DockWidget::ClockConfiguration config, DockStyle style) {
    view_->update(std::move(config), std::move(style));
    viewChanged();
}

void ClockWidget::mouseReleaseEvent(QMouseEvent* event) {
    // A press dragged off the tile still sends its release here, so letting go outside opens
    // nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        view_->openCalendar();
    }
}

void ClockWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile = rect();
    DockWidgetTilePainter::paintBackground(painter, tile, DockWidgetTileBackground{view_->style}.body());
    const double inset = DockWidgetTile::contentInset(view_->style);
    const QRectF content = tile.adjusted(inset, inset, -inset, -inset);
    const auto face = view_->face();
    if (const auto* digital = std::get_if<ClockWidgetView::DigitalFace>(&face)) {
        paintDigital(painter, content, *digital);
    } else {
        paintAnalog(painter, content, std::get<ClockWidgetView::AnalogFace>(face));
    }
}

void ClockWidget::paintDigital(QPainter& painter, const QRectF& content,
                               const ClockWidgetView::DigitalFace& face) const {
    const QFont timeFont = lineFont(face.time);
    const double timeHeight = QFontMetricsF(timeFont).height();
    std::optional<QFont> dateFont;
    double dateHeight = 0;
    // dateFont is set exactly when face.date is, as the dereference below needs; without a date
    // the height stays 0 and the time alone is centred.
    if (face.date) {
        dateFont = lineFont(*face.date);
        dateHeight = QFontMetricsF(*dateFont).height();
    }
    // The lines are stacked without spacing and centred as a block.
    double y = content.center().y() - (timeHeight + dateHeight) / 2;
    DockWidgetTilePainter::paintLine(painter, QRectF(content.left(), y, content.width(), timeHeight),
                                     QString::fromStdString(face.time.text), timeFont, face.color,
                                     face.time.opacity, face.time.minimumScaleFactor);
    if (face.date) {
        // With heights 20 and 12 around a centre at 32, the block starts at 32 - 16 = 16: the time
        // fills 16 to 36, the date 36 to 48.
        y += timeHeight;
        DockWidgetTilePainter::paintLine(painter, QRectF(content.left(), y, content.width(), dateHeight),
                                         QString::fromStdString(face.date->text), *dateFont, face.color,
                                         face.date->opacity, face.date->minimumScaleFactor);
    }
}

void ClockWidget::paintAnalog(QPainter& painter, const QRectF& content,
                              const ClockWidgetView::AnalogFace& face) const {
    // The dial is the largest centred square: content of 60 by 48 gives a side of 48, with 6 left
    // over on either side.
    const double side = std::min(content.width(), content.height());
    const QRectF dial(content.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    const auto pen = [](const ClockWidgetView::Stroke& stroke, Qt::PenCapStyle cap) {
        QPen p(DockBackgroundPainter::qColor(stroke.color, stroke.opacity), stroke.lineWidth);
        p.setCapStyle(cap);
        p.setJoinStyle(Qt::MiterJoin);
        p.setMiterLimit(10);
        return p;
    };
    // A pen straddles its path, so the ellipse shrinks by half the line: a ring 2 wide in a dial
    // of 48 follows an ellipse of 46 and ends at the dial's edge.
    const double half = face.ring.lineWidth / 2;
    painter.setPen(pen(face.ring, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(dial.adjusted(half, half, -half, -half));
    for (const auto& layer : face.hands) {
        // Hands are laid out in the full dial, not the ring's inset one; later ones cover earlier
        // ones.
        const auto [from, to] = layer.hand.path({dial.x(), dial.y(), dial.width(), dial.height()});
        painter.setPen(pen(layer.stroke, Qt::RoundCap));
        painter.drawLine(QPointF(from.x, from.y), QPointF(to.x, to.y));
    }
    const double d = face.centreDotDiameter;
    // Drawn last, so the dot lies over the hands; without NoPen the pen set before would widen it
    // beyond its diameter.
    painter.setPen(Qt::NoPen);
    painter.setBrush(DockBackgroundPainter::qColor(face.centreDotColor, face.centreDotOpacity));
    painter.drawEllipse(QRectF(dial.center() - QPointF(d / 2, d / 2), QSizeF(d, d)));
}

} // namespace korvane
