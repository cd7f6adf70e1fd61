/*
 * Answers Qt's requests for a widget's accessible interface. accessibleWidget looks at what the
 * object implements and at its role property, and picks the painted-parts interface, a RoledWidget
 * or nothing. A RoledWidget keeps no copy of the role or the actions and asks the widget again on
 * each call.
 */
#include "Views/AccessibleFactory.hpp"

#include "Views/AccessibleRole.hpp"
#include "Views/PaintedElements.hpp"

#include <QAccessibleWidget>
#include <QWidget>

namespace korvane {
namespace {

// A widget whose role was set: read at every question, as the widget may change it. A widget
// with actions of its own offers those instead of Qt's.
class RoledWidget final : public QAccessibleWidget {
public:
    explicit RoledWidget(QWidget* widget) : QAccessibleWidget(widget) {}

    QAccessible::Role role() const override {
        return accessibleRole(*widget()).value_or(QAccessible::Client);
    }
    QStringList actionNames() const override {
        const auto* source = dynamic_cast<const AccessibleActionSource*>(widget());
        return source != nullptr ? source->accessibleActionNames() : QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (auto* source = dynamic_cast<AccessibleActionSource*>(widget())) {
            source->doAccessibleAction(name);
        } else {
            QAccessibleWidget::doAction(name);
        }
    }
    QStringList keyBindingsForAction(const QString& name) const override {
        // Qt's bindings belong to its own action names, which a widget with actions of its own
        // does not offer, so the list is empty.
        return dynamic_cast<const AccessibleActionSource*>(widget()) != nullptr
                   ? QStringList{}
                   : QAccessibleWidget::keyBindingsForAction(name);
    }
};

QAccessibleInterface* accessibleWidget(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr) {
        return nullptr;
    }
    // Comes before the role test: a RoledWidget would not list the painted parts.
    if (const auto* source = dynamic_cast<const PaintedElementSource*>(object)) {
        return paintedElementsAccessible(*widget, *source);
    }
    // Null leaves the object to Qt's other factories and built-in interfaces.
    return accessibleRole(*widget) ? new RoledWidget(widget) : nullptr;
}

} // namespace

void installAccessibleFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(accessibleWidget);
        return true;
    }();
    (void)installed;
}

} // namespace korvane
