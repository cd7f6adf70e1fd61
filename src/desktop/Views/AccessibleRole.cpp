#include "Views/AccessibleRole.hpp"

#include "Views/AccessibleFactory.hpp"

#include <QWidget>

namespace korvane {
namespace {

constexpr const char* roleProperty = "korvaneAccessibleRole";

} // namespace

void setAccessibleRole(QWidget& widget, QAccessible::Role role) {
    installAccessibleFactory();
    widget.setProperty(roleProperty, static_cast<int>(role));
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
