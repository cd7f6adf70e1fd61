#pragma once

#include "Foundation/Published.hpp"
#include "Models/DockConfiguration.hpp"
#include "Models/DockPreset.hpp"
#include "Models/WindowLayout.hpp"
#include "Platform/Folders.hpp"
#include "Platform/UserDefaults.hpp"
#include "Services/RecordFileStore.hpp"
#include "Services/ScreenMonitor.hpp"

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace korvane {

// The one store of the user's configuration: docks, presets and window layouts, one JSON file
// each. Every change goes through an operation here and is on disk when the operation returns;
// files are read once, at start-up, after the legacy configuration has been migrated.
class DockRegistry {
public:
    DockRegistry(ScreenMonitor& screenMonitor, std::filesystem::path dataFolder, const Scheduler& clock,
                 UserDefaults& defaults);
    DockRegistry(const DockRegistry&) = delete;
    DockRegistry& operator=(const DockRegistry&) = delete;

    // The data folder of the installed platform; creates nothing. Throws when the platform cannot
    // name an Application Support folder, since nothing could then be saved or found.
    static std::filesystem::path appSupportURL();

    // Migrates the legacy configuration, then reads the three record folders, each on its own: a
    // failure is logged and hides nothing else. Throws the first failure once every folder has
    // been read; a registry made without a data folder (an empty path) throws at once and saves
    // nothing. Records are saved and removed as usual after a folder failed to load. A dock whose
    // items share an id is given distinct ones and saved.
    void loadFromDisk();

    bool addDock(const DockConfiguration& dock);
    void updateDock(const DockConfiguration& dock);
    void removeDock(const Uuid& id);
    void addPreset(const DockPreset& preset);
    void updatePreset(const DockPreset& preset);
    void removePreset(const Uuid& id);
    void activatePreset(const Uuid& id);
    void addWindowLayout(const WindowLayout& layout);
    void removeWindowLayout(const Uuid& id);
    // Writes again every record whose last save failed, and deletes again the files of removed
    // records that could not be deleted: the quit does this. What still fails stays marked (and is
    // logged again). A record whose save failed is also written at its own next save, never at
    // another's: a record refused for its size takes seconds to encode.
    void saveUnsaved();

    // A record whose changes could not be saved: they hold while korvane runs and are lost at
    // the next start unless its next save or the one at the quit succeeds. Or, with `removal`, a
    // record removed whose file could not be deleted: it stays removed while korvane runs and comes
    // back at the next start unless a later deletion succeeds.
    struct SaveFailure {
        // "docks", "presets" or "layouts".
        std::string folder;
        // The record's name as the user gave it.
        std::string name;
        RecordFileStore::WriteResult result;
        bool removal = false;
    };
    // Set at the first failed save of a record, for the user to be told; not again for that
    // record until one of its saves has succeeded, so a run of edits tells it once. Likewise at
    // the failed deletion of a removed record's file.
    Published<std::optional<SaveFailure>> saveFailure;

    ScreenMonitor& screenMonitor() const { return screenMonitor_; }

    Published<std::vector<DockConfiguration>> docks;
    Published<std::vector<DockPreset>> presets;
    Published<std::vector<WindowLayout>> windowLayouts;
    Published<std::optional<Uuid>> activePresetID;

private:
    // The data folder the three record folders are in.
    const std::filesystem::path& persistenceURL() const { return files_.dataFolder(); }
    // Marks the record unsaved and writes it.
    void save(const Uuid& id, const char* folder);
    void saveDock(const Uuid& id);
    void savePreset(const Uuid& id);
    void saveLayout(const Uuid& id);
    // Deletes the files known to hold the record; what failed, when one could not be deleted.
    RecordFileStore::WriteResult deleteFile(const Uuid& id, const std::string& folder) {
        return files_.deleteRecord(id, folder);
    }
    using Unsaved = std::map<std::pair<std::string, Uuid>, bool>;
    // Writes the record marked at `marked`: unmarks it when saved (or gone), else keeps it and, the
    // first time, adds its failure to `toTell`. The next mark.
    Unsaved::iterator writeMarked(Unsaved::iterator marked, std::vector<SaveFailure>& toTell);
    void tell(std::vector<SaveFailure>& failures);
    // Writes the record in `records` with the id; a record gone needs no writing. What failed,
    // when the record could not be written.
    template <class R>
    std::optional<SaveFailure> writeCurrent(const std::vector<R>& records, const Uuid& id,
                                            const std::string& folder);
    template <class R>
    void removeRecord(Published<std::vector<R>>& records, const Uuid& id, const char* folder);
    void renewRepeatedItemIds();

    ScreenMonitor& screenMonitor_;
    RecordFileStore files_;
    // Folder and id of each record whose file is behind its value in memory: a failed save (a
    // full disk, a file size limit) must not lose the change at the next start. Each with whether
    // its failure has been told.
    Unsaved unsaved_;
    // Folder and id of each removed record with a file that could not be deleted (a folder that
    // refuses changes): left there, the file would bring the record back at the next start.
    std::set<std::pair<std::string, Uuid>> undeleted_;
    const Scheduler& clock_;
    UserDefaults& defaults_;
};

} // namespace korvane
