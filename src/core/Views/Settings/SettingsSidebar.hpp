#pragma once

#include "Foundation/Published.hpp"
#include "Views/Settings/SettingsSection.hpp"

#include <string_view>
#include <vector>

namespace korvane {

// The settings window's sidebar and the selection it drives. The selection lives only as long as
// the window's root view; it is never stored.
class SettingsSidebar {
public:
    // The frame's lengths, in points.
    static constexpr double sidebarWidth = 180;
    static constexpr double minimumWidth = 680;
    static constexpr double minimumHeight = 440;
    static constexpr std::string_view header = "Zarvel";
    // The selected row's highlight: the accent colour at this opacity.
    static constexpr double selectedRowOpacity = 0.18;

    struct Row {
        SettingsSection section;
        std::string_view title;
        std::string_view icon;
        bool isSelected;
    };

    explicit SettingsSidebar(SettingsSection initialSection) : selection(initialSection) {}

    // One row per section, in sidebar order.
    std::vector<Row> rows() const;
    // A click on a row. Choosing the section already shown leaves its page alone (no announcement);
    // any other choice is announced, and the host builds the new section's page afresh.
    void select(SettingsSection section);

    Published<SettingsSection> selection;
};

} // namespace korvane
