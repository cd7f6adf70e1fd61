#pragma once

#include <QStringList>

namespace korvane {

// A widget that offers assistive technologies actions of its own (the pet's "Pet"), beside the
// role it is given with setAccessibleRole.
class AccessibleActionSource {
public:
    virtual ~AccessibleActionSource() = default;
    virtual QStringList accessibleActionNames() const = 0;
    virtual void doAccessibleAction(const QString& name) = 0;
};

// The host's one accessibility factory, for widgets Qt cannot describe from their class: a widget
// that paints its own parts (a PaintedElementSource) shows them as its children, and a widget
// given a role (setAccessibleRole) answers with that role and, as an AccessibleActionSource, with
// its own actions; one that is both does both. Called
// before such a widget is first asked for; calling again does nothing.
void installAccessibleFactory();

} // namespace korvane
