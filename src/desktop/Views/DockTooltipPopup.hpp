#pragma once

#include "Utilities/DockEdgeLayout.hpp"

#include <QRect>
#include <QString>
#include <QWidget>

namespace korvane {

class X11Connection;

// The name of a hovered item in a dark capsule beside its icon: a popup that never takes focus
// nor the pointer, so it cannot steal a click from the dock or the window below, nor take the
// pointer off the icon it names (the icon would lose its hover, and the popup with it).
class DockTooltipPopup : public QWidget {
public:
    // Where the capsule goes against what it names.
    enum class Placement {
        // Over an item's icon, moved toward the side away from the screen edge.
        overIcon,
        // Wholly beside a button, so that the button's symbol stays in sight.
        besideButton,
    };

    // `x`: the X server the popup's window is on; none off X11, where nothing shapes its input.
    explicit DockTooltipPopup(X11Connection* x);

    // Shows `text` attached to `anchor` (global, Qt's top-left space) on the side away from the
    // dock's screen edge, kept on the anchor's screen, drawn at `scale` about its centre (it grows
    // while it appears). `opaque`: no compositor runs, so the popup is clipped to its capsule and
    // has no shadow.
    void showFor(const QString& text, const QRect& anchor, DockEdge edge, bool opaque, double scale = 1,
                 Placement placement = Placement::overIcon);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The capsule, scaled about its centre, in the popup's coordinates.
    QRectF capsule() const;
    // Empties the input shape of the popup's X window, once for each X window Qt makes for it, so
    // that the pointer goes through it to what lies below (Qt's flags for that leave a top-level
    // window taking the pointer on X11), and asks a compositor for no shadow around it.
    void takeNoPointer();

    X11Connection* x_;
    // The X window whose input shape was emptied and hints set.
    WId shaped_ = 0;
    QString text_;
    bool opaque_ = false;
    double scale_ = 1;
};

} // namespace korvane
