#include "Views/AccessibleRole.hpp"

#include <QAccessibleWidget>
#include <QWidget>

namespace korvane {
namespace {

constexpr const char* roleProperty = "korvaneAccessibleRole";

class RoledWidget final : public QAccessibleWidget {
public:
    explicit RoledWidget(QWidget* widget) : QAccessibleWidget(widget) {}

    QAccessible::Role role() const override {
        return static_cast<QAccessible::Role>(widget()->property(roleProperty).toInt());
    }
};

QAccessibleInterface* roledWidget(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    return widget != nullptr && widget->property(roleProperty).isValid() ? new RoledWidget(widget) : nullptr;
}

} // namespace

void setAccessibleRole(QWidget& widget, QAccessible::Role role) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(roledWidget);
        return true;
    }();
    (void)factoryInstalled;
    widget.setProperty(roleProperty, static_cast<int>(role));
}

} // namespace korvane
