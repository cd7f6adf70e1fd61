#include "Screenshots.hpp"

#include <QDir>
#include <QProcess>
#include <cstdlib>

namespace korvane::test {

void keepScreenshot(const QImage& image, const QString& name) {
    if (const char* keep = std::getenv("KORVANE_KEEP_SCREENSHOTS")) {
        image.save(QDir(QString::fromLocal8Bit(keep)).filePath(name));
    }
}

QImage screenshotOfScreen(const QString& folder, const QString& name) {
    const QString file = QDir(folder).filePath(name);
    QProcess import;
    import.start("import", {"-window", "root", file});
    import.waitForFinished(60'000);
    const QImage image(file);
    keepScreenshot(image, name);
    return image;
}

} // namespace korvane::test
