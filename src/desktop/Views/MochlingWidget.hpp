#pragma once

#include "Views/AccessibleFactory.hpp"
#include "Views/ViewTileWidget.hpp"
#include "Views/Widgets/MochlingWidgetView.hpp"

#include <QFont>
#include <memory>

namespace korvane {

// Draws a MochlingWidgetView (the pet's face over its name) and forwards the click that pets it;
// repaints on its ticks and on every change of the pet store. Assistive technologies see a button
// whose one action, "Pet", pets it as a click does.
class MochlingWidget final : public ViewTileWidget<MochlingWidgetView>, public AccessibleActionSource {
public:
    MochlingWidget(std::unique_ptr<MochlingWidgetView> view, QWidget* parent = nullptr);

    QStringList accessibleActionNames() const override;
    void doAccessibleAction(const QString& name) override;

    // The face's font at `pixelSize`. Faces hold characters the desktop's sans-serif face may
    // lack (a katakana middle dot, a Latin letter ain): fontconfig's fallback draws them from
    // the other installed fonts.
    static QFont faceFont(double pixelSize);

protected:
    std::string accessibleLabel() const override { return view_->accessibilityLabel(); }
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace korvane
