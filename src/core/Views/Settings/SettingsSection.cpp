#include "Views/Settings/SettingsSection.hpp"

namespace korvane {

std::string_view SettingsSection::icon() const {
    switch (*this) {
    case general:
        return "gear";
    case docks:
        return "dock.rectangle";
    case presets:
        return "square.stack.3d.up";
    case hotkeys:
        return "keyboard";
    case rurudeDeze:
        return "macwindow.and.cursorarrow";
    case updates:
        return "arrow.down.circle";
    }
    return {};
}

} // namespace korvane
