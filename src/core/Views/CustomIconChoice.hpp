#pragma once

#include "Foundation/Url.hpp"
#include "Models/DockConfiguration.hpp"
#include "Models/DockItem.hpp"
#include "Platform/Dialogs.hpp"
#include "Platform/Image.hpp"
#include "Services/AppIconOverrideStore.hpp"

#include <optional>

namespace korvane {

// What the icon choosers (the dock editor's "Icon…", the item's context menu) do with the file
// the user chose. The override store refuses three kinds of image (see applyIcon): one of more
// pixels than an icon may have, whose decoding alone would take the memory of thousands of icons;
// one whose decoding breaks the platform's limits (a drawing that names huge images); and, for an
// item that is not an application (whose icon lives in the dock's record as Base64 text), one
// that takes the record past what its file may hold. The choosers tell the user why.
class CustomIconChoice {
public:
    enum class Refusal { tooManyPixels, beyondLimits, dockTooLarge };
    // Gives `item`, a top-level item of `dock`, the icon in `file` through `store`, as the
    // platform read it (`read`, from Images::readImageFile): the changed item for the caller to put
    // into the dock, or nullopt when there is none to put (the icon went into the store, the file
    // could not be read, or the image was refused and the user was shown tooLargeAlert).
    static std::optional<DockItem> apply(AppIconOverrideStore& store, const DockConfiguration& dock,
                                         const DockItem& item, const Url& file, const ImageFile& read,
                                         Dialogs& dialogs);

    static MessageAlert tooLargeAlert(const Url& file, Refusal refusal);
};

} // namespace korvane
