#pragma once

#include "Models/DockConfiguration.hpp"
#include "Platform/Dialogs.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// The "Contents" card of the dock editor: the running-apps switch, one row per top-level item,
// and the buttons that add applications, folders, widgets and separators.
struct DockContentsCard {
    static constexpr std::string_view title = "Contents";
    static constexpr std::string_view runningAppsTitle = "Show running apps";
    static constexpr std::string_view runningAppsHelp =
        "Apps that are open but not pinned appear as extra icons.";
    static constexpr std::string_view emptyText = "No items yet.";
    static constexpr std::string_view addAppTitle = "Add App…";
    static constexpr std::string_view addFolderTitle = "Add Folder";
    static constexpr std::string_view addWidgetTitle = "Add Widget";
    static constexpr std::string_view separatorTitle = "Separator";
    // The icon button of an application row.
    static constexpr std::string_view iconButtonTitle = "Icon…";
    static constexpr std::string_view iconButtonTooltip = "Replace this app’s icon";
    static constexpr std::string_view removeTooltip = "Remove from dock";

    // One item row (`DockItemEditorRow`): its icon comes from the item itself.
    struct ItemRow {
        Uuid id;
        std::string label;
        std::string kindText;
        // The "Icon…" button, for applications only.
        bool showsIconButton;
    };

    // Top-level items in dock order; the children of a stack are not listed.
    static std::vector<ItemRow> itemRows(const DockConfiguration& draft);
    // "Application", "File", "Link", "App Folder", the widget's name, or "Separator".
    static std::string itemKindLabel(const DockItem& item);
    // The application chooser: several applications at once, from the applications folder. The
    // dock's own menu offers the same chooser.
    static OpenPanelRequest addAppPanel();
    // The chooser of an application's replacement icon: one image file.
    static OpenPanelRequest iconPanel();
    // The "Add Widget" menu: the insertable widgets with their names, in menu order.
    static std::vector<std::pair<std::string, DockWidget>> widgetMenu();
};

} // namespace korvane
