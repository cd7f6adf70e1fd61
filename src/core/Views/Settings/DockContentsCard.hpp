#pragma once

#include "Models/DockConfiguration.hpp"
#include "Platform/Dialogs.hpp"

#include <cstddef>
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

    // The rows of a visible part of the item list, [first, end).
    struct ShownRows {
        std::size_t first;
        std::size_t end;
        bool operator==(const ShownRows&) const = default;
    };

    // The item list shows this many rows at most and scrolls through the others, so the card
    // keeps a height that fits the settings window whatever the dock holds.
    static constexpr std::size_t listedRowsMax = 8;

    // How many rows the item list is tall, for a dock of `itemCount` items.
    static std::size_t listedRows(std::size_t itemCount);
    // The rows of a list of `count` rows, `pitch` points apart, that a viewport `height` points
    // tall scrolled down by `offset` points shows, wholly or in part. Only these are ever made.
    static ShownRows shownRows(double offset, double height, double pitch, std::size_t count);
    // The application chooser: several applications at once, from the applications folder. The
    // dock's own menu offers the same chooser.
    static OpenPanelRequest addAppPanel();
    // The chooser of an application's replacement icon: one image file.
    static OpenPanelRequest iconPanel();
    // The "Add Widget" menu: the insertable widgets with their names, in menu order.
    static std::vector<std::pair<std::string, DockWidget>> widgetMenu();
};

} // namespace korvane
