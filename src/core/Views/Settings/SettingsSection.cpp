/*
 * Maps each settings section to the symbol drawn beside its title.
 */
#include "Views/Settings/SettingsSection.hpp"

#include "Platform/SymbolName.hpp"

namespace korvane {

std::string_view SettingsSection::icon() const {
    switch (*this) {
    case general:
        return namedSymbol("gear");
    case docks:
        return namedSymbol("dock.rectangle");
    case presets:
        return namedSymbol("square.stack.3d.up");
    case hotkeys:
        return namedSymbol("keyboard");
    case rurudeDeze:
        return namedSymbol("macwindow.and.cursorarrow");
    case updates:
        return namedSymbol("arrow.down.circle");
    }
    // Satisfies the return type after a switch without a default, which lets compilers warn about
    // an unhandled section.
    return {};
}

} // namespace korvane
