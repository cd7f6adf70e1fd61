/*
 * Keeps docks, presets and window layouts as lists in memory and mirrors each record to a file in
 * its kind's folder. A change copies the list, edits the copy, assigns it back and then saves by
 * id, so what is written is the record as the list holds it at that moment. Failed writes wait in
 * unsaved_ and failed deletions in undeleted_, both keyed by folder and id, until saveUnsaved() or
 * a later save settles them. loadFromDisk() replaces the lists, so it belongs before the first
 * change.
 */
#include "Services/DockRegistry.hpp"

#include "Foundation/Logger.hpp"
#include "Platform/Platform.hpp"
#include "Services/Analytics.hpp"
#include "Services/MigrationManager.hpp"

#include <algorithm>
#include <exception>
#include <iterator>
#include <type_traits>

namespace korvane {
namespace {

// These names are also the first half of the keys in unsaved_ and undeleted_, and writeMarked()
// picks the list by them. A new name would leave records already stored under the old folder
// unread.
constexpr const char* docksFolder = "docks";
constexpr const char* presetsFolder = "presets";
constexpr const char* layoutsFolder = "layouts";

// Replaces the first record with the same id; false when there is none.
template <class R> bool replaceFirst(std::vector<R>& records, const R& record) {
    const auto it =
        std::find_if(records.begin(), records.end(), [&](const R& r) { return r.id() == record.id(); });
    if (it == records.end()) {
        return false;
    }
    *it = record;
    return true;
}

// Works on its own copy and drops every record with the id; an unknown id gives the list back
// unchanged.
template <class R> std::vector<R> without(std::vector<R> records, const Uuid& id) {
    std::erase_if(records, [&](const R& r) { return r.id() == id; });
    return records;
}

} // namespace

DockRegistry::DockRegistry(ScreenMonitor& screenMonitor, std::filesystem::path dataFolder,
                           const Scheduler& clock, UserDefaults& defaults)
    : screenMonitor_(screenMonitor), files_(std::move(dataFolder)), clock_(clock), defaults_(defaults) {}

std::filesystem::path DockRegistry::appSupportURL() {
    if (auto folder = RecordFileStore::dataFolder(Platform::current().folders())) {
        return *folder;
    }
    throw std::runtime_error(RecordFileStore::noDataFolderMessage);
}

void DockRegistry::loadFromDisk() {
    // Tested before the migration and the reads, so on this error the lists still hold what they
    // held before.
    if (persistenceURL().empty()) {
        throw std::runtime_error(RecordFileStore::noDataFolderMessage);
    }
    // A legacy file that cannot be migrated must not hide the user's docks: the error is still
    // reported, but only after the record folders have been read.
    std::exception_ptr firstError;
    try {
        MigrationManager(persistenceURL(), clock_).runIfNeeded();
    } catch (const std::exception& e) {
        // Logged now, like each folder's failure: only the first failure is thrown.
        Logger::persistence().error("Migration failed: %s", e.what());
        firstError = std::current_exception();
    }
    // Each folder on its own: a "docks" that cannot be read must not hide the presets and layouts.
    const auto load = [&](auto& list, const char* folder) {
        using Record = typename std::decay_t<decltype(*list)>::value_type;
        try {
            // The assignment happens only when the whole folder has loaded; if loading throws, the
            // list keeps its earlier contents.
            list = files_.loadCollection<Record>(folder);
        } catch (const std::exception& e) {
            Logger::persistence().error("Failed to load %s: %s.", folder, e.what());
            if (!firstError) {
                firstError = std::current_exception();
            }
        }
    };
    load(docks, docksFolder);
    load(presets, presetsFolder);
    load(windowLayouts, layoutsFolder);
    // Has to follow the loading of the docks, and comes before the rethrow so that it also runs
    // when another folder failed.
    renewRepeatedItemIds();
    Logger::persistence().info("Loaded %ld docks, %ld presets, %ld layouts.",
                               static_cast<long>(docks->size()), static_cast<long>(presets->size()),
                               static_cast<long>(windowLayouts->size()));
    // An exception from here does not mean that nothing was loaded: every folder that could be
    // read is already in its list. If both the migration and the presets fail, both are logged but
    // the migration's error is the one thrown.
    if (firstError) {
        std::rethrow_exception(firstError);
    }
}

bool DockRegistry::addDock(const DockConfiguration& dock) {
    auto list = *docks;
    list.push_back(dock);
    // The list must be replaced before the save, because the save looks the record up by id: a
    // dock not yet in the list would count as gone and never be written. The true returned below
    // says nothing about the write, whose failure is told through saveFailure.
    docks = std::move(list);
    saveDock(dock.id());
    Analytics::trackSoon(Analytics::Event::dockCreated);
    Logger::dock().info("Dock added: %s (%s).", dock.name, dock.id().uuidString());
    return true;
}

void DockRegistry::updateDock(const DockConfiguration& dock) {
    // Only the copy gets the new time; the caller's object keeps its old modifiedAt.
    DockConfiguration stamped = dock;
    stamped.modifiedAt = clock_.now();
    auto list = *docks;
    if (!replaceFirst(list, stamped)) {
        // Writing it anyway would bring back, at the next start, a dock removed while an edit
        // of it was still pending.
        Logger::dock().error("Ignored update of unknown dock %s.", dock.id().uuidString());
        return;
    }
    docks = std::move(list);
    saveDock(stamped.id());
}

void DockRegistry::removeDock(const Uuid& id) {
    removeRecord(docks, id, docksFolder);
    Analytics::trackSoon(Analytics::Event::dockDeleted);
    Logger::dock().info("Dock removed: %s.", id.uuidString());
}

void DockRegistry::addPreset(const DockPreset& preset) {
    // At the limit the preset is refused with a log entry only; the caller gets no result to test.
    if (presets->size() >= DockPreset::maxPresets) {
        Logger::preset().error("Max preset count (%ld) reached.", static_cast<long>(DockPreset::maxPresets));
        return;
    }
    auto list = *presets;
    list.push_back(preset);
    presets = std::move(list);
    savePreset(preset.id());
    Analytics::trackSoon(Analytics::Event::presetCreated);
}

void DockRegistry::updatePreset(const DockPreset& preset) {
    DockPreset stamped = preset;
    stamped.modifiedAt = clock_.now();
    auto list = *presets;
    if (!replaceFirst(list, stamped)) {
        Logger::preset().error("Ignored update of unknown preset %s.", preset.id().uuidString());
        return;
    }
    presets = std::move(list);
    savePreset(stamped.id());
}

void DockRegistry::removePreset(const Uuid& id) {
    removeRecord(presets, id, presetsFolder);
}

void DockRegistry::activatePreset(const Uuid& id) {
    // The id is taken as given, without looking for it among the presets.
    activePresetID = id;
    defaults_.set("activePresetID", id.uuidString());
}

void DockRegistry::addWindowLayout(const WindowLayout& layout) {
    auto list = *windowLayouts;
    list.push_back(layout);
    windowLayouts = std::move(list);
    saveLayout(layout.id());
}

void DockRegistry::removeWindowLayout(const Uuid& id) {
    removeRecord(windowLayouts, id, layoutsFolder);
}

// The record stays removed even when its file cannot be deleted: the user asked for it, is told
// that it comes back at the next start, and the quit deletes the file when it can by then.
template <class R>
void DockRegistry::removeRecord(Published<std::vector<R>>& records, const Uuid& id, const char* folder) {
    const auto it = std::find_if(records->begin(), records->end(), [&](const R& r) { return r.id() == id; });
    // The name is copied now because replacing the list on the next line leaves the iterator
    // invalid, and a failure told afterwards still needs it.
    std::string name = it == records->end() ? std::string() : it->name;
    records = without(*records, id);
    // Drops the pending write together with its told flag. Left behind, the flag could silence the
    // first failed write of a record added again under this id.
    unsaved_.erase({folder, id});
    auto result = deleteFile(id, folder);
    // The insertion succeeds only for a key not yet waiting, so a deletion that fails repeatedly
    // is told once.
    if (!result && undeleted_.insert({folder, id}).second) {
        saveFailure = SaveFailure{folder, std::move(name), std::move(result), true};
    }
}

void DockRegistry::saveDock(const Uuid& id) {
    save(id, docksFolder);
}

void DockRegistry::savePreset(const Uuid& id) {
    save(id, presetsFolder);
}

void DockRegistry::saveLayout(const Uuid& id) {
    save(id, layoutsFolder);
}

void DockRegistry::save(const Uuid& id, const char* folder) {
    // A record added again under the id of one removed owns its files again.
    undeleted_.erase({folder, id});
    std::vector<SaveFailure> toTell;
    // An entry that already exists keeps its flag, which says whether the failure has been told.
    // For one dock: the first failed save sets the flag and is told, a second failure stays quiet,
    // a successful write erases the entry, and the next failure is told again.
    writeMarked(unsaved_.try_emplace({folder, id}, false).first, toTell);
    tell(toTell);
}

void DockRegistry::saveUnsaved() {
    // Tries each waiting deletion again and forgets the ones that now succeed; the others stay for
    // the next call.
    std::erase_if(undeleted_, [&](const auto& key) { return bool(deleteFile(key.second, key.first)); });
    std::vector<SaveFailure> toTell;
    for (auto it = unsaved_.begin(); it != unsaved_.end();) {
        // The loop has no increment of its own because writeMarked() may erase the entry; it
        // returns the one to go on with.
        it = writeMarked(it, toTell);
    }
    tell(toTell);
}

DockRegistry::Unsaved::iterator DockRegistry::writeMarked(Unsaved::iterator marked,
                                                          std::vector<SaveFailure>& toTell) {
    // Both names refer into the map entry, so they must not be used once it is erased. A folder
    // that is neither docks nor presets is taken as layouts.
    const auto& [folder, id] = marked->first;
    const auto failure = folder == docksFolder     ? writeCurrent(*docks, id, folder)
                         : folder == presetsFolder ? writeCurrent(*presets, id, folder)
                                                   : writeCurrent(*windowLayouts, id, folder);
    // No failure means either that the record was written or that it is no longer in its list;
    // both ways the entry has nothing left to do.
    if (!failure) {
        return unsaved_.erase(marked);
    }
    if (!marked->second) {
        marked->second = true;
        toTell.push_back(*failure);
    }
    return std::next(marked);
}

// Told once the saves are done: a subscriber may save again.
void DockRegistry::tell(std::vector<SaveFailure>& failures) {
    for (auto& failure : failures) {
        saveFailure = std::move(failure);
    }
}

template <class R>
std::optional<DockRegistry::SaveFailure>
DockRegistry::writeCurrent(const std::vector<R>& records, const Uuid& id, const std::string& folder) {
    const auto it = std::find_if(records.begin(), records.end(), [&](const R& r) { return r.id() == id; });
    // A record that has left the list needs no write, and reporting no failure lets the caller
    // drop its entry.
    if (it == records.end()) {
        return std::nullopt;
    }
    auto result = files_.writeRecord(*it, folder);
    if (result) {
        return std::nullopt;
    }
    return SaveFailure{folder, it->name, std::move(result)};
}

// Edits a copy of the docks and replaces the list only if some dock changed, so a load without
// repeated ids causes no new list and no writes.
void DockRegistry::renewRepeatedItemIds() {
    auto list = *docks;
    std::vector<Uuid> mended;
    for (DockConfiguration& dock : list) {
        if (const std::size_t renewed = dock.renewRepeatedItemIds(); renewed > 0) {
            Logger::persistence().error(
                "Dock %s held %ld items under an id already taken; each has a new one.",
                dock.id().uuidString(), static_cast<long>(renewed));
            mended.push_back(dock.id());
        }
    }
    if (mended.empty()) {
        return;
    }
    // Comes before the saves, since saveDock() writes what docks holds: in the other order the
    // files would get the repeated ids again.
    docks = std::move(list);
    for (const Uuid& id : mended) {
        saveDock(id);
    }
}

} // namespace korvane
