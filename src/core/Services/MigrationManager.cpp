/*
 * Upgrades the legacy configuration in memory and replaces the file as the last act. The bytes are
 * read once; the version probe, the backup and the upgrade all work from them, so an exception on
 * the way leaves before the file is touched.
 */
#include "Services/MigrationManager.hpp"

#include "Foundation/FileIO.hpp"
#include "Foundation/Json.hpp"
#include "Foundation/JsonWriter.hpp"
#include "Foundation/Logger.hpp"

#include <algorithm>

namespace korvane {

MigrationError::MigrationError(std::int64_t fromVersion)
    : std::runtime_error("No migration path defined from schema version " + std::to_string(fromVersion) + ".")
    , fromVersion_(fromVersion) {}

VersionProbe VersionProbe::read(const std::string& bytes) {
    const JsonDocument json(bytes);
    return {JsonReader(json.root()).required<std::int64_t>("schemaVersion")};
}

// The backups path is built from the member, as the parameter has already been moved from; this
// relies on appSupportURL_ being declared before backupsURL_.
MigrationManager::MigrationManager(std::filesystem::path appSupportURL, const Scheduler& clock)
    : appSupportURL_(std::move(appSupportURL)), backupsURL_(appSupportURL_ / "backups"), clock_(clock) {}

void MigrationManager::runIfNeeded() {
    const Logger& log = Logger::persistence();
    std::filesystem::create_directories(backupsURL_);
    const std::filesystem::path config = appSupportURL_ / "config.json";
    if (!std::filesystem::exists(config)) {
        log.info("No existing config — skipping migration.");
        return;
    }
    std::string bytes = readFile(config);
    std::int64_t version = readSchemaVersion(bytes);
    const std::int64_t target = DockRegistrySnapshot::currentSchemaVersion;
    // A file from a newer schema, say v3, is left alone as well.
    if (version >= target) {
        log.debug("Config schema v%ld is current — no migration needed.", version);
        return;
    }
    log.notice("Migrating config from schema v%ld → v%ld.", version, target);
    // Takes the bytes as read, so even a version without an upgrade step, such as 0, has its
    // backup before the error is thrown.
    backupConfig(bytes, version);
    // From v1 the loop runs once, sets the version to 2 and ends. A higher target needs a further
    // step here that also advances `version`.
    while (version < target) {
        if (version != 1) {
            log.error("No migration defined from v%ld.", version);
            throw MigrationError::noMigration(version);
        }
        bytes = migrateV1toV2(bytes);
        version = 2;
        log.info("Migration to v%ld succeeded.", version);
    }
    writeFileAtomically(config, bytes);
    log.notice("Migration complete. Config is now v%ld.", target);
}

std::int64_t MigrationManager::readSchemaVersion(const std::string& bytes) {
    return VersionProbe::read(bytes).schemaVersion;
}

void MigrationManager::backupConfig(const std::string& bytes, std::int64_t fromVersion) {
    const std::string name =
        "config_v" + std::to_string(fromVersion) + "_" + clock_.now().localStamp() + ".json";
    writeFileAtomically(backupsURL_ / name, bytes);
    Logger::persistence().info("Backed up config to %s.", name);
}

std::string MigrationManager::migrateV1toV2(const std::string& bytes) {
    Json root = parseJson(bytes);
    root["schemaVersion"] = 2;
    const auto docks = root.find("docks");
    // The docks are upgraded together or not at all: one entry that is not an object leaves them
    // unchanged, while the root is still marked 2.
    const bool docksAreObjects =
        docks != root.end() && docks->is_array() &&
        std::all_of(docks->begin(), docks->end(), [](const Json& d) { return d.is_object(); });
    if (docksAreObjects) {
        for (Json& dock : *docks) {
            // A value already there is kept, even false; only a missing one becomes true.
            if (!dock.contains("showOnAllSpaces")) {
                dock["showOnAllSpaces"] = true;
            }
            dock["schemaVersion"] = 2;
        }
    }
    return writeJsonPretty(root);
}

} // namespace korvane
