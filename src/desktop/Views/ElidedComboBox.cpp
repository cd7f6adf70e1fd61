#include "Views/ElidedComboBox.hpp"

#include "Views/AccessibleRole.hpp"

#include <QAccessibleActionInterface>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace korvane {
namespace {

// Characters the picker asks room for, besides its arrow and an icon.
constexpr int minimumCharacters = 6;
// The gap the styles leave between an entry's icon and its text.
constexpr int iconGap = 4;

} // namespace

ElidedComboBox::ElidedComboBox(QWidget* parent) : QComboBox(parent) {
    // Before anything names it: the role decides how it is described from its first question on.
    setAccessibleRole(*this, QAccessible::ComboBox);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(minimumCharacters);
    connect(this, &QComboBox::currentTextChanged, this,
            [this](const QString& entry) { setAccessibleDescription(entry); });
}

QStringList ElidedComboBox::accessibleActionNames() const {
    return {QAccessibleActionInterface::pressAction()};
}

void ElidedComboBox::doAccessibleAction(const QString& name) {
    if (name == QAccessibleActionInterface::pressAction()) {
        showPopup();
    }
}

void ElidedComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The styles draw the text a pixel in from either side of the field, after the icon.
    const int iconRoom = option.currentIcon.isNull() ? 0 : option.iconSize.width() + iconGap;
    option.currentText =
        option.fontMetrics.elidedText(option.currentText, Qt::ElideRight, field.width() - iconRoom - 2);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace korvane
