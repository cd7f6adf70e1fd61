#pragma once

namespace korvane {

// The platform's button styles that views name; a host draws each in its own way.
enum class ButtonStyle {
    // A frame around the title, in the window's button colours.
    bordered,
    // Filled with the accent colour: the one action a window leads to.
    borderedProminent,
    // The title alone, with no frame.
    borderless,
};

// The platform's control sizes that views name.
enum class ControlSize { regular, large };

// Between a button's title and its border on each side, in points.
struct ControlPadding {
    double horizontal;
    double vertical;
};

constexpr ControlPadding controlPadding(ControlSize size) {
    switch (size) {
    case ControlSize::regular:
        return {10, 3};
    case ControlSize::large:
        // The room a page's main action takes, so its title never runs up to its border.
        return {16, 7};
    }
    return {10, 3};
}

} // namespace korvane
