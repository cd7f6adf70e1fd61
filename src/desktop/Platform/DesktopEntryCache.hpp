#pragma once

#include "Foundation/FileStampCache.hpp"
#include "Platform/DesktopEntry.hpp"

#include <filesystem>
#include <optional>

namespace korvane {

// Desktop entries read from their files, each kept until its file changes: every layout of a
// dock asks for the names of the applications on it.
class DesktopEntryCache {
public:
    // The entry in that file, as DesktopEntry::load reads it; nullptr when there is none. Valid
    // until the next call.
    const DesktopEntry* entry(const std::filesystem::path& path);

private:
    FileStampCache<std::optional<DesktopEntry>> kept_;
};

} // namespace korvane
