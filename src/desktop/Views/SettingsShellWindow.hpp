#pragma once

#include "Views/SettingsView.hpp"

#include <QWidget>

namespace korvane {

// The settings window: an ordinary titled, closable, resizable window opened on one section.
// Until the settings pages exist it shows only the section it was opened on.
class SettingsShellWindow : public QWidget {
public:
    explicit SettingsShellWindow(const SettingsView& view);
};

} // namespace korvane
