#pragma once

#include <QColor>
#include <string>
#include <vector>

namespace korvane::test {

// Two windows of well-known colours (their X names as xterm's background, and their values) for
// tests that look for the windows' images on the screen: a blend or a lost channel shows as
// another value.
struct KnownColour {
    const char* name;
    QRgb value;
};
inline const std::vector<KnownColour> knownColours{{"navy", qRgb(0, 0, 128)}, {"yellow", qRgb(255, 255, 0)}};

// Empty when `seen` holds exactly the known colours, in any order; else what it holds instead.
inline std::string knownColoursMissing(const std::vector<QRgb>& seen) {
    const QRgb first = knownColours[0].value;
    const QRgb second = knownColours[1].value;
    if (seen.size() == 2 &&
        ((seen[0] == first && seen[1] == second) || (seen[0] == second && seen[1] == first))) {
        return {};
    }
    std::string text = "seen";
    for (const QRgb pixel : seen) {
        text += " " + QColor(pixel).name().toStdString();
    }
    return text + " instead of " + QColor(first).name().toStdString() + " and " +
           QColor(second).name().toStdString();
}

} // namespace korvane::test
