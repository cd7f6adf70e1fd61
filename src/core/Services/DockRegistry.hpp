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
#include <optional>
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

    // Migrates the legacy configuration, then reads the three record folders. Throws the
    // migration's error after the folders have still been read, or a folder that cannot be made;
    // a registry made without a data folder (an empty path) throws at once and saves nothing.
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

    ScreenMonitor& screenMonitor() const { return screenMonitor_; }

    Published<std::vector<DockConfiguration>> docks;
    Published<std::vector<DockPreset>> presets;
    Published<std::vector<WindowLayout>> windowLayouts;
    Published<std::optional<Uuid>> activePresetID;

private:
    template <class R> void save(const R& record, const char* folder) const {
        files_.writeJSON(record, record.id().uuidString() + ".json", folder);
    }

    ScreenMonitor& screenMonitor_;
    RecordFileStore files_;
    const Scheduler& clock_;
    UserDefaults& defaults_;
};

} // namespace korvane
