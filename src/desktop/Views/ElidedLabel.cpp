/*
 * Shows an elided copy of text_ through QLabel, made again at each resize and font change, while
 * the width hint is measured from the uncut text_.
 */
#include "Views/ElidedLabel.hpp"

#include <QEvent>
#include <QFontMetrics>

namespace korvane {

ElidedLabel::ElidedLabel(QString text, Qt::TextElideMode mode, QWidget* parent)
    : QLabel(parent), text_(std::move(text)), mode_(mode) {
    setTextFormat(Qt::PlainText);
    setToolTip(text_);
    // Ignored lets the layout go below or beyond the hinted width; elide then fits the text to the
    // result.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    elide();
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, fontMetrics().height()};
}

QSize ElidedLabel::sizeHint() const {
    return {fontMetrics().horizontalAdvance(text_), fontMetrics().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        elide();
    }
}

void ElidedLabel::elide() {
    setText(fontMetrics().elidedText(text_, mode_, width()));
}

} // namespace korvane
