#pragma once

#include <array>
#include <string_view>

namespace korvane {

// Every system symbol the views ask for by name. The platform gives each of them an image; a view
// names a symbol through namedSymbol(), so a name missing here does not compile and the host's
// test of every listed name covers all that can be asked for.
inline constexpr auto allSymbolNames = std::to_array<std::string_view>({
    "accessibility",
    "app.badge",
    "arrow.down.circle",
    "arrow.up.forward.app",
    "arrow.up.right.and.arrow.down.left.rectangle",
    "checkmark",
    "checkmark.circle",
    "checkmark.circle.fill",
    "clock",
    "desktopcomputer",
    "display.2",
    "dock.rectangle",
    "eye.slash",
    "folder",
    "gamecontroller",
    "gear",
    "hand.raised",
    "info.circle",
    "keyboard",
    "laptopcomputer",
    "link.circle.fill",
    "macwindow.and.cursorarrow",
    "minus",
    "minus.circle",
    "minus.circle.fill",
    "music.note",
    "pawprint.fill",
    "pencil.and.ruler",
    "plus",
    "plus.app",
    "plus.rectangle.on.rectangle",
    "power",
    "record.circle",
    "rectangle.3.group",
    "rectangle.inset.filled.badge.record",
    "rectangle.split.1x2",
    "rectangle.split.3x1",
    "square.grid.2x2",
    "square.on.square",
    "square.stack.3d.up",
    "trash",
    "tray",
    "tray.full",
    "xmark.circle",
    "xmark.circle.fill",
});

// The listed name, as a C string; naming a symbol that is not listed fails to compile.
consteval const char* namedSymbol(std::string_view name) {
    for (const std::string_view listed : allSymbolNames) {
        if (listed == name) {
            return listed.data();
        }
    }
    throw "a symbol the platform has no image for: add it to allSymbolNames";
}

} // namespace korvane
