#pragma once

#include <QString>
#include <string_view>

namespace korvane {

// Buttons, check boxes, menu entries, group boxes and tabs read "&" as the mark of a shortcut
// letter: "R&D" would show as "RD" with the D underlined and answer Alt+D. Every text such a
// widget shows goes through here, so that a name, a file name or a release title shows exactly
// as written and marks no key.
QString literalText(const QString& text);
QString literalText(std::string_view text);
inline QString literalText(const char* text) {
    return literalText(std::string_view(text));
}
inline QString literalText(const std::string& text) {
    return literalText(std::string_view(text));
}

} // namespace korvane
