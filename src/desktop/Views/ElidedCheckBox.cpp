/*
 * Keeps the check box's text an elided, escaped copy of title_, cut again at each resize and font
 * change. The hinted widths are measured from title_ and not from the shown text, so a title that
 * has been cut still asks the layout for its full width.
 */
#include "Views/ElidedCheckBox.hpp"

#include "Views/LiteralText.hpp"

#include <QEvent>
#include <QStyleOptionButton>

namespace korvane {

ElidedCheckBox::ElidedCheckBox(QString title, QWidget* parent) : QCheckBox(parent), title_(std::move(title)) {
    setToolTip(title_);
    setAccessibleName(title_);
    // A check box would otherwise keep the width its whole title asks for.
    QSizePolicy shrinks = sizePolicy();
    shrinks.setHorizontalPolicy(QSizePolicy::Preferred);
    setSizePolicy(shrinks);
    elide();
}

int ElidedCheckBox::boxWidth() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    // With the text cleared and a contents width of 0, the style's answer leaves only the
    // indicator and the spacing it adds.
    option.text.clear();
    return style()
        ->sizeFromContents(QStyle::CT_CheckBox, &option, QSize(0, fontMetrics().height()), this)
        .width();
}

QSize ElidedCheckBox::minimumSizeHint() const {
    return {boxWidth(), QCheckBox::sizeHint().height()};
}

QSize ElidedCheckBox::sizeHint() const {
    return {boxWidth() + fontMetrics().horizontalAdvance(title_), QCheckBox::sizeHint().height()};
}

void ElidedCheckBox::resizeEvent(QResizeEvent* event) {
    QCheckBox::resizeEvent(event);
    elide();
}

void ElidedCheckBox::changeEvent(QEvent* event) {
    QCheckBox::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        elide();
    }
}

void ElidedCheckBox::elide() {
    const QString shown = fontMetrics().elidedText(title_, Qt::ElideRight, width() - boxWidth());
    // Cut before "&" is doubled, so that the cut never splits the pair.
    if (text() != literalText(shown)) {
        setText(literalText(shown));
    }
}

} // namespace korvane
