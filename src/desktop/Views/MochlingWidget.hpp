#pragma once

#include "Views/Widgets/MochlingWidgetView.hpp"

#include <QWidget>
#include <memory>

namespace korvane {

// Draws a MochlingWidgetView (the pet's face over its name) and forwards the click that pets it;
// repaints on its ticks and on every change of the pet store.
class MochlingWidget final : public QWidget {
public:
    MochlingWidget(std::unique_ptr<MochlingWidgetView> view, QWidget* parent = nullptr);

    MochlingWidgetView& view() { return *view_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<MochlingWidgetView> view_;
    std::vector<Cancellable> repaints_;
};

} // namespace korvane
