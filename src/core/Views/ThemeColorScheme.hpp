#pragma once

#include "Foundation/Color.hpp"

namespace korvane {

enum class ColorScheme { light, dark };

// Makes a dock's whole content use the light colour scheme when its colour theme asks for dark
// content (dark text and symbols on a bright bar), whatever the system's appearance; otherwise the
// content keeps the scheme it inherits. It never looks at the current scheme to decide.
class ThemeColorScheme {
public:
    // The primary label colour and the window background of the light scheme.
    static constexpr Color lightLabelColor{0, 0, 0, 0.85};
    static constexpr Color lightWindowBackgroundColor{0.925, 0.925, 0.925, 1};

    explicit ThemeColorScheme(bool prefersDarkContent = false) : prefersDarkContent_(prefersDarkContent) {}

    bool prefersDarkContent() const { return prefersDarkContent_; }
    // The scheme the content is drawn in.
    ColorScheme apply(ColorScheme inherited) const {
        return prefersDarkContent_ ? ColorScheme::light : inherited;
    }
    // The content's primary label colour: the light scheme's, or the inherited one unchanged.
    Color labelColor(Color inherited) const { return prefersDarkContent_ ? lightLabelColor : inherited; }
    // The background light materials show: the light scheme's, or the inherited one unchanged.
    Color windowBackgroundColor(Color inherited) const {
        return prefersDarkContent_ ? lightWindowBackgroundColor : inherited;
    }

    bool operator==(const ThemeColorScheme&) const = default;

private:
    bool prefersDarkContent_;
};

} // namespace korvane
