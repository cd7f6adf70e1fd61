#pragma once

#include "Foundation/Cancellable.hpp"
#include "Views/Widgets/ShelfFileIcon.hpp"

#include <QPixmap>
#include <QWidget>

namespace korvane {

// A shelf file's icon on its square, drawn at the device pixels of the screen the widget is on
// (made again when it shows on a screen of another scale). An icon still being read when the row was
// made is resolved again once icons have arrived.
class IconLabel final : public QWidget {
public:
    explicit IconLabel(ShelfFileIcon icon, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Holds the image: its pixels live only as long as this handle.
    ShelfFileIcon icon_;
    QPixmap pixmap_;
    Cancellable iconChanges_;
};

} // namespace korvane
