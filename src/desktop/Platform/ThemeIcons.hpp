#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace korvane {

// Icons that the icon theme names, for what draws them on the main loop (the symbols): found and
// decoded away from the loop by the running platform's images, each once per name, size and theme.
// Without a running desktop platform no theme icon is known.
class ThemeIcons {
public:
    // The icon `name` no larger than `side` pixels (a scalable one drawn at that size): the null
    // image when no theme has it or its file cannot be read within the reader's limits; nullopt
    // while it is being read.
    static std::optional<QImage> image(const QString& name, int side);
    // Calls `arrived` on the main loop whenever theme icons that were being read have arrived, for
    // as long as `owner` lives.
    static void followArrivals(QObject& owner, std::function<void()> arrived);
};

} // namespace korvane
