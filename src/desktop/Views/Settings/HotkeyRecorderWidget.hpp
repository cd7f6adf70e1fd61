#pragma once

#include "Foundation/Cancellable.hpp"
#include "Views/Settings/HotkeyRecorderView.hpp"

#include <QWidget>

class QLabel;
class QPushButton;

namespace korvane {

class PaletteFollower;

// The shortcut recorder's row: the shortcut text, "Clear" while one is set, and the record
// button. Redraw it after its bound values change.
class HotkeyRecorderWidget : public QWidget {
public:
    explicit HotkeyRecorderWidget(HotkeyRecorderView& recorder);
    void refresh();

private:
    HotkeyRecorderView& recorder_;
    QLabel* display_;
    PaletteFollower* displayColor_;
    QPushButton* clear_;
    QPushButton* record_;
    Cancellable recording_;
};

} // namespace korvane
