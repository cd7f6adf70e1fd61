#pragma once

#include <QString>
#include <string>

namespace korvane {

// The shell's symbols by name, drawn as text glyphs this desktop's fonts carry. An unknown name
// gives an empty string (nothing drawn).
QString symbolGlyph(const std::string& symbolName);

} // namespace korvane
