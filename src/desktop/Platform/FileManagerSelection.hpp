#pragma once

#include "Foundation/Url.hpp"

#include <QDBusConnection>
#include <functional>
#include <vector>

namespace korvane {

// Shows files selected in the desktop's file manager through the freedesktop file-manager
// interface on the session bus, the one call file managers share for "show this file".
class FileManagerSelection {
public:
    static constexpr const char* service = "org.freedesktop.FileManager1";
    static constexpr const char* path = "/org/freedesktop/FileManager1";
    static constexpr const char* interface = "org.freedesktop.FileManager1";
    static constexpr const char* method = "ShowItems";

    using Fallback = std::function<void(const std::vector<Url>& files)>;

    // Asks for the file URLs among `urls` to be shown selected and returns at once. When the bus is
    // not connected or no file manager answers the call, `fallback` runs on the main loop with the
    // files. Nothing happens for a list without files.
    static void show(const QDBusConnection& bus, const std::vector<Url>& urls, Fallback fallback);
};

} // namespace korvane
