#pragma once

#include <QImage>
#include <QString>

namespace korvane::test {

// Keeps a copy of `image` as `name` in the folder that KORVANE_KEEP_SCREENSHOTS names, for a
// person to look at; does nothing when it is unset.
void keepScreenshot(const QImage& image, const QString& name);

// The whole X screen as the server shows it, taken with `import` into `folder` as `name` and kept
// as above; a null image when it could not be taken.
QImage screenshotOfScreen(const QString& folder, const QString& name);

} // namespace korvane::test
