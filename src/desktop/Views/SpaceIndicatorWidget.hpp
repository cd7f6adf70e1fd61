#pragma once

#include "Views/ViewTileWidget.hpp"
#include "Views/Widgets/SpaceIndicatorWidgetView.hpp"

#include <memory>

namespace korvane {

// Draws a SpaceIndicatorWidgetView ("2/4" and the running applications' count), again whenever
// the Space monitor or the running-applications monitor publishes.
class SpaceIndicatorWidget final : public ViewTileWidget<SpaceIndicatorWidgetView> {
public:
    SpaceIndicatorWidget(std::unique_ptr<SpaceIndicatorWidgetView> view, QWidget* parent = nullptr);

protected:
    std::string accessibleLabel() const override { return view_->accessibilityLabel(); }
    void paintEvent(QPaintEvent* event) override;
};

} // namespace korvane
