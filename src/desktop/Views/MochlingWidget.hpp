#pragma once

#include "Views/ViewTileWidget.hpp"
#include "Views/Widgets/MochlingWidgetView.hpp"

#include <memory>

namespace korvane {

// Draws a MochlingWidgetView (the pet's face over its name) and forwards the click that pets it;
// repaints on its ticks and on every change of the pet store.
class MochlingWidget final : public ViewTileWidget<MochlingWidgetView> {
public:
    MochlingWidget(std::unique_ptr<MochlingWidgetView> view, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace korvane
