#pragma once

#include "Platform/Image.hpp"

#include <QPixmap>
#include <QWidget>

namespace korvane {

// An icon on a square of `side` points, drawn at the device pixels of the screen the widget is
// on (made again when it shows on a screen of another scale).
class IconLabel final : public QWidget {
public:
    IconLabel(Image icon, int side, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Held here: the image's pixels live only as long as this handle.
    Image icon_;
    int side_;
    QPixmap pixmap_;
};

} // namespace korvane
