#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <functional>

namespace korvane::test {

// Keeps a copy of `image` as `name` in the folder that KORVANE_KEEP_SCREENSHOTS names, for a
// person to look at; does nothing when it is unset.
void keepScreenshot(const QImage& image, const QString& name);

// The whole X screen as the server shows it, taken with `import` into `folder` as `name` and kept
// as above; a null image when it could not be taken.
QImage screenshotOfScreen(const QString& folder, const QString& name);

// Takes screenshots as above, running the event loop in between, until one `shows` what the test
// looks for (windows are drawn on later turns of the loop and by other processes) or a generous
// bound passes; returns the last one taken.
QImage screenshotOfScreenShowing(const QString& folder, const QString& name,
                                 const std::function<bool(const QImage&)>& shows);

// Pixels of `area` in `shot` clearly brighter than the black of the empty root window.
int litPixels(const QImage& shot, const QRect& area);

} // namespace korvane::test
