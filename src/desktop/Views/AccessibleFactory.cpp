#include "Views/AccessibleFactory.hpp"

#include "Views/AccessibleRole.hpp"
#include "Views/PaintedElements.hpp"

#include <QAccessibleWidget>
#include <QWidget>

namespace korvane {
namespace {

// A widget whose role was set: read at every question, as the widget may change it.
class RoledWidget final : public QAccessibleWidget {
public:
    explicit RoledWidget(QWidget* widget) : QAccessibleWidget(widget) {}

    QAccessible::Role role() const override {
        return accessibleRole(*widget()).value_or(QAccessible::Client);
    }
};

QAccessibleInterface* accessibleWidget(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr) {
        return nullptr;
    }
    if (const auto* source = dynamic_cast<const PaintedElementSource*>(object)) {
        return paintedElementsAccessible(*widget, *source);
    }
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
