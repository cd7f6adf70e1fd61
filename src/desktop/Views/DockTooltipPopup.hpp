#pragma once

#include "Utilities/DockEdgeLayout.hpp"

#include <QRect>
#include <QString>
#include <QWidget>

namespace korvane {

// The name of a hovered item in a dark capsule beside its icon: a popup that never takes focus
// nor the pointer, so it cannot steal a click from the dock or the window below.
class DockTooltipPopup : public QWidget {
public:
    DockTooltipPopup();

    // Shows `text` attached to `iconFrame` (global, Qt's top-left space) on the side away from
    // the dock's screen edge, drawn at `scale` about its centre (it grows while it appears).
    // `opaque`: no compositor runs, so the popup is clipped to its capsule and has no shadow.
    void showFor(const QString& text, const QRect& iconFrame, DockEdge edge, bool opaque, double scale = 1);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The capsule, scaled about its centre, in the popup's coordinates.
    QRectF capsule() const;

    QString text_;
    bool opaque_ = false;
    double scale_ = 1;
};

} // namespace korvane
