#include "Views/AccessibleRole.hpp"

#include "Views/AccessibleFactory.hpp"

#include <QWidget>

namespace korvane {
namespace {

constexpr const char* roleProperty = "korvaneAccessibleRole";

} // namespace

void setAccessibleRole(QWidget& widget, QAccessible::Role role) {
    installAccessibleFactory();
    // A widget told its role at each of its frames keeps it without an event each time.
    if (accessibleRole(widget) != role) {
        widget.setProperty(roleProperty, static_cast<int>(role));
    }
}

std::optional<QAccessible::Role> accessibleRole(const QWidget& widget) {
    const QVariant role = widget.property(roleProperty);
    return role.isValid() ? std::optional(static_cast<QAccessible::Role>(role.toInt())) : std::nullopt;
}

void syncAccessibleName(QWidget& widget, const QString& name) {
    if (name != widget.accessibleName()) {
        widget.setAccessibleName(name);
    }
}

} // namespace korvane
