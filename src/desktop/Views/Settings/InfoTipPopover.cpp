/*
 * Sizes a wrapped text label, places the popover under its button within the screen's free area,
 * and reports when it is hidden.
 */
#include "Views/Settings/InfoTipPopover.hpp"

#include "Views/Settings/InfoTip.hpp"
#include "Views/TextStyleFont.hpp"

#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace korvane {
namespace {

// Points of room round the text.
constexpr int padding = 12;

} // namespace

InfoTipPopover::InfoTipPopover(const QString& text, QWidget* button, X11Connection* x)
    : TransientPopover(x, button), button_(button) {
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    setTextStyle(*label, TextStyle::callout);
    // A short text keeps its own width; a long one wraps at the popover's.
    label->setMaximumWidth(static_cast<int>(InfoTip::maxTextWidth));
    // The minimum follows the text: 90 pixels of text ask for 91, if the limit is larger. From the
    // limit on, minimum and maximum are equal and the text wraps.
    label->setMinimumWidth(
        std::min(static_cast<int>(InfoTip::maxTextWidth), label->fontMetrics().horizontalAdvance(text) + 1));
    layout->addWidget(label);
}

void InfoTipPopover::popUpBelowButton() {
    // The size must be settled first, as the centring and clamping below use it.
    adjustSize();
    QPoint at = button_->mapToGlobal(QPoint(button_->width() / 2 - width() / 2, button_->height()));
    if (const QScreen* screen = button_->screen()) {
        const QRect area = screen->availableGeometry();
        // QRect::right() is the last pixel inside, hence the + 1: on an area from 0 to 1919, a
        // popover 300 wide starts at 1620 at most. The inner max keeps the upper bound from
        // falling below the lower one, which std::clamp does not allow, when the popover is larger
        // than the area.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - height())));
    }
    popUp(at);
}

void InfoTipPopover::hideEvent(QHideEvent* event) {
    TransientPopover::hideEvent(event);
    // Calling an empty std::function throws, so an unset callback is skipped.
    if (onClosed) {
        onClosed();
    }
}

} // namespace korvane
