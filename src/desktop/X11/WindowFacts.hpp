#pragma once

#include "Foundation/Geometry.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace korvane {

// What the window manager and the client say about one managed top-level window, read from its
// properties: a plain value, so the application grouping and the window list can be built and
// measured without a server.
struct WindowFacts {
    enum class Type { normal, dialog, utility, toolbar, menu, splash, dock, desktop, notification, other };

    std::uint32_t id = 0;
    // 0 when neither the client nor the server names the process.
    std::int32_t pid = 0;
    // WM_CLASS: the instance name and the class name.
    std::string instanceName;
    std::string className;
    std::string title;
    // `_GTK_APPLICATION_ID`, else the base name of `_KDE_NET_WM_DESKTOP_FILE`; empty when neither.
    std::string applicationId;
    Type type = Type::normal;
    std::uint32_t transientFor = 0;
    // The desktop the window is on, counted from 0; allDesktops when it shows on every one.
    std::uint32_t desktop = 0;
    static constexpr std::uint32_t allDesktops = 0xFFFFFFFF;
    bool hidden = false;
    bool fullScreen = false;
    bool above = false;
    // Maximized in either direction: the window manager keeps such a window's frame where it is.
    bool maximized = false;
    bool skipTaskbar = false;
    // Pixels the window keeps for itself along the top of the screen (`_NET_WM_STRUT_PARTIAL`,
    // else `_NET_WM_STRUT`): a panel there.
    std::uint32_t topStrut = 0;
    // The client area and the frame around it (client plus the frame extents), in the root's
    // top-left space.
    Rect client;
    Rect frame;
    // The window's own icon (`_NET_WM_ICON`): the largest one within the size bound, as
    // ARGB32 pixels, row by row; empty when it has none.
    int iconWidth = 0;
    int iconHeight = 0;
    std::vector<std::uint32_t> iconPixels;

    bool isOnDesktop(std::uint32_t current) const { return desktop == allDesktops || desktop == current; }
    bool operator==(const WindowFacts&) const = default;
};

} // namespace korvane
