/*
 * Captures the X root window by running the external import command and loading the file it
 * writes; the polling variant repeats that until a predicate accepts the image. A file that is
 * absent or cannot be decoded loads as a null image, which is how failure reaches callers.
 */
#include "Screenshots.hpp"

#include "EventLoopWait.hpp"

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

QImage screenshotOfScreenShowing(const QString& folder, const QString& name,
                                 const std::function<bool(const QImage&)>& shows) {
    QImage shot;
    waitUntil([&] {
        shot = screenshotOfScreen(folder, name);
        return !shot.isNull() && shows(shot);
    });
    return shot;
}

int litPixels(const QImage& shot, const QRect& area) {
    int lit = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // qGray weighs the channels 11:16:5 out of 32, so pure green (127) counts as lit and
            // pure red (87) does not.
            lit += qGray(shot.pixel(x, y)) > 120 ? 1 : 0;
        }
    }
    return lit;
}

} // namespace korvane::test
