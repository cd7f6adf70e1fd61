/*
 * Applies a chosen image through the override store and turns each refusal into an alert. The
 * store's outcome decides whether an alert is shown, and tooLargeAlert() builds its wording from
 * the limits in force, so the text follows them when they change.
 */
#include "Views/CustomIconChoice.hpp"

#include "Services/RecordFileStore.hpp"

#include <cmath>

namespace korvane {

std::optional<DockItem> CustomIconChoice::apply(AppIconOverrideStore& store, const DockConfiguration& dock,
                                                const DockItem& item, const Url& file, const ImageFile& read,
                                                Dialogs& dialogs) {
    using Outcome = AppIconOverrideStore::IconApplication::Outcome;
    auto applied = store.applyIcon(file, read, item, dock);
    switch (applied.outcome) {
    case Outcome::tooManyPixels:
        dialogs.showAlert(tooLargeAlert(file, Refusal::tooManyPixels));
        break;
    case Outcome::beyondLimits:
        dialogs.showAlert(tooLargeAlert(file, Refusal::beyondLimits));
        break;
    case Outcome::dockTooLarge:
        dialogs.showAlert(tooLargeAlert(file, Refusal::dockTooLarge));
        break;
    // These outcomes show no alert, an unreadable file included; the caller sees only whether an
    // item came back.
    case Outcome::storedOverride:
    case Outcome::changedItem:
    case Outcome::unreadable:
        break;
    }
    return std::move(applied.item);
}

MessageAlert CustomIconChoice::tooLargeAlert(const Url& file, Refusal refusal) {
    constexpr std::size_t mebibyte = 1024 * 1024;
    // The cast drops the fraction, so the square named never exceeds the limit: 1,500,000 pixels
    // would give 1224, not 1225.
    const auto side = static_cast<long>(std::sqrt(Images::maxPixelCount));
    std::string reason;
    switch (refusal) {
    case Refusal::tooManyPixels:
        reason = "An icon may have at most the pixels of a " + std::to_string(side) + " × " +
                 std::to_string(side) + " image, and this image has more.";
        break;
    case Refusal::beyondLimits:
        reason = "Reading this image takes more memory or time than an icon may.";
        break;
    case Refusal::dockTooLarge:
        // Whole-number division rounds down, so a limit of 10.5 MiB would read as 10.
        reason = "A dock keeps the icons chosen for its items in its own file, which holds at most " +
                 std::to_string(RecordFileStore::maxRecordFileSize / mebibyte) +
                 " MiB, and with this image the dock would no longer fit.";
        break;
    }
    return {"The icon “" + file.lastPathComponent() + "” is too large", reason + " Choose a smaller image."};
}

} // namespace korvane
