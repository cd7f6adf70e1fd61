#pragma once

#include "Foundation/Cancellable.hpp"
#include "Views/Settings/SettingsSidebar.hpp"

#include <QWidget>

class QHBoxLayout;

namespace korvane {

// The settings window's sidebar: the header and one row per section; a click on a row anywhere
// in its inset rectangle selects that section, and only the selected row carries a highlight.
class SettingsSidebarWidget : public QWidget {
public:
    explicit SettingsSidebarWidget(SettingsSidebar& sidebar);

private:
    // One section's row, inset from the sidebar's sides.
    static QHBoxLayout* sidebarRow(SettingsSidebar& sidebar, const SettingsSidebar::Row& row);

    Cancellable selection_;
};

} // namespace korvane
