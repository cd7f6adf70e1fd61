#include "Views/SymbolLabel.hpp"

#include "Views/SymbolGlyph.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <cmath>

namespace korvane {
namespace {

// Between the symbol and the text, as a space of the text's font would leave.
constexpr int textGap = 6;

} // namespace

SymbolLabel::SymbolLabel(std::string_view symbol, double side, const QString& text, QWidget* parent)
    : QWidget(parent), symbol_(symbol), side_(side), text_(new QLabel) {
    text_->setTextFormat(Qt::PlainText);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addSpacing(static_cast<int>(std::ceil(side_)) + textGap);
    row->addWidget(text_, 1);
    setMinimumHeight(static_cast<int>(std::ceil(side_)));
    setText(text);
}

void SymbolLabel::setText(const QString& text) {
    text_->setText(text);
    text_->setVisible(!text.isEmpty());
    // A symbol alone takes its square, without the gap kept for text.
    layout()->itemAt(0)->spacerItem()->changeSize(static_cast<int>(std::ceil(side_)) +
                                                      (text.isEmpty() ? 0 : textGap),
                                                  0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    layout()->invalidate();
    setAccessibleName(text);
}

QString SymbolLabel::text() const {
    return text_->text();
}

void SymbolLabel::setColor(const QColor& color) {
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, color);
    setPalette(colors);
    // Inside a button the role would follow the button's and draw in its text colour instead.
    setForegroundRole(QPalette::WindowText);
}

void SymbolLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Centred alone, at the leading edge before text.
    const double left = text_->isVisible() ? 0 : (width() - side_) / 2;
    painter.drawPixmap(QPointF(left, (height() - side_) / 2),
                       symbolPixmap(symbol_, side_, palette().color(foregroundRole()), devicePixelRatioF()));
}

} // namespace korvane
