#include "Views/AccessibleFactory.hpp"
#include "Views/AccessibleRole.hpp"
#include "Views/PaintedElements.hpp"

#include <QAccessible>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

namespace korvane {
namespace {

// A widget that paints one button of its own.
class PaintedButtonWidget final : public QWidget, public PaintedElementSource {
public:
    std::vector<PaintedElement> paintedElements() const override {
        return {PaintedElement::button(QRectF(0, 0, 10, 10), QStringLiteral("Close"), [] {})};
    }
};

QAccessibleInterface* accessible(QWidget& widget) {
    installAccessibleFactory();
    return QAccessible::queryAccessibleInterface(&widget);
}

TEST(AccessibleFactoryTest, OneFactoryHonoursBothTheRoleAndThePaintedParts) {
    QWidget window;

    // A role alone, read at every question.
    auto* cell = new QWidget(&window);
    setAccessibleRole(*cell, QAccessible::Button);
    QAccessibleInterface* cellElement = accessible(*cell);
    ASSERT_NE(cellElement, nullptr);
    EXPECT_EQ(cellElement->role(), QAccessible::Button);
    setAccessibleRole(*cell, QAccessible::Separator);
    EXPECT_EQ(cellElement->role(), QAccessible::Separator);

    // Painted parts alone: a pane within the window, its parts its children.
    auto* plain = new PaintedButtonWidget;
    plain->setParent(&window);
    QAccessibleInterface* plainElement = accessible(*plain);
    ASSERT_NE(plainElement, nullptr);
    EXPECT_EQ(plainElement->role(), QAccessible::Pane);
    ASSERT_EQ(plainElement->childCount(), 1);
    EXPECT_EQ(plainElement->child(0)->text(QAccessible::Name), QStringLiteral("Close"));

    // Both: the parts under an element of the role set.
    auto* both = new PaintedButtonWidget;
    both->setParent(&window);
    setAccessibleRole(*both, QAccessible::Grouping);
    QAccessibleInterface* bothElement = accessible(*both);
    ASSERT_NE(bothElement, nullptr);
    EXPECT_EQ(bothElement->role(), QAccessible::Grouping);
    ASSERT_EQ(bothElement->childCount(), 1);
    EXPECT_EQ(bothElement->child(0)->role(), QAccessible::Button);

    // Neither: Qt describes it from its class.
    auto* label = new QLabel(QStringLiteral("Plain"), &window);
    EXPECT_EQ(accessible(*label)->role(), QAccessible::StaticText);
}

} // namespace
} // namespace korvane
