#include "Views/CustomIconChoice.hpp"

#include "Foundation/Logger.hpp"
#include "Services/RecordFileStore.hpp"

#include <algorithm>

namespace korvane {

bool CustomIconChoice::accept(DockConfiguration dock, const DockItem& changed, const Url& file,
                              Dialogs& dialogs) {
    const auto it = std::find_if(dock.items.begin(), dock.items.end(),
                                 [&](const DockItem& item) { return item.id() == changed.id(); });
    if (it != dock.items.end()) {
        *it = changed;
    }
    if (RecordFileStore::fitsInRecordFile(dock)) {
        return true;
    }
    Logger::dock().error("Refused the icon %s: the dock %s would be too large to save.",
                         file.lastPathComponent(), dock.id().uuidString());
    dialogs.showAlert(tooLargeAlert(file));
    return false;
}

MessageAlert CustomIconChoice::tooLargeAlert(const Url& file) {
    constexpr std::size_t mebibyte = 1024 * 1024;
    return {"The icon “" + file.lastPathComponent() + "” is too large",
            "A dock keeps the icons chosen for its items in its own file, which holds at most " +
                std::to_string(RecordFileStore::maxRecordFileSize / mebibyte) +
                " MiB, and with this image the dock would no longer fit. Choose a smaller image."};
}

} // namespace korvane
