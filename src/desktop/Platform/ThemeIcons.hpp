#pragma once

#include <QImage>
#include <QString>

namespace korvane {

// Icons that the icon theme names, read as every outside image is. The file is the one that an
// IconThemeIndex of Qt's current theme settings finds, read through DesktopImages::readIcon.
// QIcon would keep the file's full pixels for as long as it caches the icon, however few it draws,
// and anyone can drop a file of many pixels into the theme folders of their home. Main loop only:
// the index is kept while the settings stay the same, and each icon once read at a size, within a
// bound.
class ThemeIcons {
public:
    // The icon `name` no larger than `side` pixels (a scalable one drawn at that size); the null
    // image when no theme has it or its file cannot be read within the bound.
    static QImage image(const QString& name, int side);
};

} // namespace korvane
