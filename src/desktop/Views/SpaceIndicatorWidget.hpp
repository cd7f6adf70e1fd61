#pragma once

#include "Views/Widgets/SpaceIndicatorWidgetView.hpp"

#include <QWidget>
#include <memory>
#include <vector>

namespace korvane {

// Draws a SpaceIndicatorWidgetView ("2/4" and the running applications' count), again whenever
// the Space monitor or the running-applications monitor publishes.
class SpaceIndicatorWidget final : public QWidget {
public:
    SpaceIndicatorWidget(std::unique_ptr<SpaceIndicatorWidgetView> view, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<SpaceIndicatorWidgetView> view_;
    std::vector<Cancellable> repaints_;
};

} // namespace korvane
