#pragma once

#include "Foundation/Url.hpp"
#include "Models/DockConfiguration.hpp"
#include "Models/DockItem.hpp"
#include "Platform/Dialogs.hpp"

namespace korvane {

// The icon chosen for an item that is not an application lives in the dock's record as Base64
// text, so a large image can take the record past what its file may hold, after which no edit of
// the dock could be saved. The icon choosers (the dock editor's "Icon…", the item's context menu)
// refuse such an image where it is chosen, and tell the user why.
class CustomIconChoice {
public:
    // Whether `dock`, with its top-level item of `changed`'s id replaced by `changed` (which holds
    // the icon read from `file`), can still be saved. When it cannot, the user is shown
    // tooLargeAlert and nothing is to change.
    static bool accept(DockConfiguration dock, const DockItem& changed, const Url& file, Dialogs& dialogs);

    static MessageAlert tooLargeAlert(const Url& file);
};

} // namespace korvane
