#pragma once

#include <QAccessible>
#include <optional>

class QWidget;

namespace korvane {

// Tells assistive technologies what a widget is where Qt cannot tell from its class: a cell the
// bar paints is a button, a bar that shows only its collapse button is that button. The role is
// read at every question, so a widget may change it while it lives.
void setAccessibleRole(QWidget& widget, QAccessible::Role role);

// The role set for `widget`; nullopt when none was.
std::optional<QAccessible::Role> accessibleRole(const QWidget& widget);

// Names `widget` for assistive technologies, only when the name differs from the one it has: every
// naming is announced to them as a change.
void syncAccessibleName(QWidget& widget, const QString& name);

} // namespace korvane
