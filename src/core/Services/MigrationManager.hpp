#pragma once

#include "Foundation/Scheduler.hpp"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace korvane {

// The schema version the legacy single-file configuration is brought to.
struct DockRegistrySnapshot {
    static constexpr std::int64_t currentSchemaVersion = 2;
};

// The legacy file names a schema version that has no upgrade step.
class MigrationError : public std::runtime_error {
public:
    static MigrationError noMigration(std::int64_t fromVersion) { return MigrationError(fromVersion); }
    std::int64_t fromVersion() const { return fromVersion_; }

private:
    explicit MigrationError(std::int64_t fromVersion);

    std::int64_t fromVersion_;
};

// The part of the legacy file that says which schema it is in.
struct VersionProbe {
    std::int64_t schemaVersion = 0;
    // Throws DecodingError when the bytes are not an object with a whole-number "schemaVersion".
    static VersionProbe read(const std::string& bytes);
};

// Keeps the legacy "config.json" current: backs it up under "backups" with a dated name, then
// brings it to the current schema. The rewrite happens only after the backup and the upgrade
// succeeded, and is atomic, so a failure leaves the file as it was.
class MigrationManager {
public:
    MigrationManager(std::filesystem::path appSupportURL, const Scheduler& clock);

    // Throws what failed: a folder that cannot be made, an unreadable or undecodable file,
    // a failed backup or rewrite, or MigrationError for a version without an upgrade step.
    void runIfNeeded();

private:
    // Throws DecodingError when the legacy file names no schema version.
    static std::int64_t readSchemaVersion(const std::string& bytes);
    void backupConfig(const std::string& bytes, std::int64_t fromVersion);
    static std::string migrateV1toV2(const std::string& bytes);

    std::filesystem::path appSupportURL_;
    std::filesystem::path backupsURL_;
    const Scheduler& clock_;
};

} // namespace korvane
