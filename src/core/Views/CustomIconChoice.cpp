#include "Views/CustomIconChoice.hpp"

#include "Foundation/Logger.hpp"
#include "Services/RecordFileStore.hpp"

#include <algorithm>
#include <cmath>

namespace korvane {
namespace {

// Whether `dock`, with its top-level item of `changed`'s id replaced by `changed`, can be saved.
bool fitsWith(DockConfiguration dock, const DockItem& changed) {
    const auto it = std::find_if(dock.items.begin(), dock.items.end(),
                                 [&](const DockItem& item) { return item.id() == changed.id(); });
    if (it != dock.items.end()) {
        *it = changed;
    }
    return RecordFileStore::fitsInRecordFile(dock);
}

} // namespace

std::optional<DockItem> CustomIconChoice::apply(AppIconOverrideStore& store, const DockConfiguration& dock,
                                                const DockItem& item, const Url& file, Dialogs& dialogs) {
    using Outcome = AppIconOverrideStore::IconApplication::Outcome;
    auto applied = store.applyIcon(file, item);
    if (applied.outcome == Outcome::tooManyPixels) {
        dialogs.showAlert(tooLargeAlert(file, Refusal::tooManyPixels));
        return std::nullopt;
    }
    if (applied.outcome != Outcome::changedItem) {
        return std::nullopt;
    }
    if (!fitsWith(dock, *applied.item)) {
        Logger::dock().error("Refused the icon %s: the dock %s would be too large to save.",
                             file.lastPathComponent(), dock.id().uuidString());
        dialogs.showAlert(tooLargeAlert(file, Refusal::dockTooLarge));
        return std::nullopt;
    }
    return std::move(applied.item);
}

MessageAlert CustomIconChoice::tooLargeAlert(const Url& file, Refusal refusal) {
    constexpr std::size_t mebibyte = 1024 * 1024;
    const auto side = static_cast<long>(std::sqrt(Images::maxPixelCount));
    return {"The icon “" + file.lastPathComponent() + "” is too large",
            refusal == Refusal::tooManyPixels
                ? "An icon may have at most the pixels of a " + std::to_string(side) + " × " +
                      std::to_string(side) + " image, and this image has more. Choose a smaller image."
                : "A dock keeps the icons chosen for its items in its own file, which holds at most " +
                      std::to_string(RecordFileStore::maxRecordFileSize / mebibyte) +
                      " MiB, and with this image the dock would no longer fit. Choose a smaller image."};
}

} // namespace korvane
