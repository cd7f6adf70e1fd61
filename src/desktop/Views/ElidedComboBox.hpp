#pragma once

#include "Views/AccessibleFactory.hpp"

#include <QComboBox>

namespace korvane {

// A pop-up picker that shows its current entry cut with an ellipsis where the picker is too
// narrow for it, never cut mid-letter; it asks for little width of its own, so its layout or a
// fixed width decides. The entries in the open list stay whole. Assistive technologies know it
// by its accessible name (its title, as a row's label gives it) and hear its entry after it; Qt
// would name a pop-up picker by its entry alone on this desktop.
class ElidedComboBox final : public QComboBox, public AccessibleActionSource {
public:
    explicit ElidedComboBox(QWidget* parent = nullptr);

    QStringList accessibleActionNames() const override;
    void doAccessibleAction(const QString& name) override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace korvane
