#pragma once

#include "Foundation/Uuid.hpp"

#include <string>

namespace korvane {

// One row of the dock editor's item list, for one top-level item: its icon comes from the item
// itself. DockContentsCard builds it; the host's row widget draws it.
struct DockItemEditorRow {
    Uuid id;
    std::string label;
    std::string kindText;
    // The "Icon…" button, for applications only.
    bool showsIconButton;
};

} // namespace korvane
