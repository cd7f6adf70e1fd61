#include "Views/SaveFailureAlert.hpp"

#include "Foundation/Text.hpp"

namespace korvane {
namespace {

// A record written by another program may carry a name of any length; a few lines of the alert
// are room enough to recognise it.
constexpr std::size_t maxNameBytes = 200;

std::string shownName(const std::string& name) {
    const std::string_view kept = utf8Prefix(name, maxNameBytes);
    return kept.size() == name.size() ? name : std::string(kept) + "…";
}

// The record's kind as the user knows it, from its folder.
std::string kindOf(const std::string& folder) {
    if (folder == "docks") {
        return "dock";
    }
    if (folder == "presets") {
        return "preset";
    }
    return "window layout";
}

} // namespace

MessageAlert saveFailureAlert(const DockRegistry::SaveFailure& failure) {
    const std::string kind = kindOf(failure.folder);
    if (failure.removal) {
        return {"The " + kind + " “" + shownName(failure.name) +
                    "” was removed, but its file could not be deleted",
                failure.result.failure.value_or("Unknown reason") + ". The " + kind +
                    " stays removed while Korvane runs, and Korvane tries again to delete its file when it "
                    "quits; if that fails too, the " +
                    kind + " comes back when Korvane starts again."};
    }
    constexpr std::size_t mebibyte = 1024 * 1024;
    const std::string why =
        failure.result.tooLarge
            ? "The " + kind + " has grown past " +
                  std::to_string(RecordFileStore::maxRecordFileSize / mebibyte) +
                  " MiB, the most its file may hold. Remove some items or chosen icons to make it smaller."
            : "Its file could not be written: " + failure.result.failure.value_or("unknown reason") + ".";
    return {"Changes to the " + kind + " “" + shownName(failure.name) + "” could not be saved",
            why +
                " Your changes stay in effect while Korvane runs. Korvane tries again to save them at your "
                "next change to this " +
                kind + " and when it quits; if neither succeeds, they are lost."};
}

} // namespace korvane
