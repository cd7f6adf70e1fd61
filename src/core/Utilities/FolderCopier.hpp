#pragma once

#include "Foundation/Url.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace korvane {

// Copies a dropped file or folder into a folder without ever leaving a half copy or losing what
// was there: the copy is made under a hidden temporary name beside its destination and renamed
// into place only once complete, so an item of the same name is replaced only by a whole copy,
// and a failure leaves the folder as it was.
class FolderCopier {
public:
    // The name a copy of `source` takes in a folder: its last path component. nullopt for a name
    // no folder entry can have ("", ".", "..", one holding "/" or NUL).
    static std::optional<std::string> destinationName(const Url& source);

    // Copies `source` (a symbolic link is copied as the link) to `destination`, whose folder must
    // exist, replacing an item already there. Refuses to copy an item onto itself and a folder
    // into itself or one of its own folders. The error's description, or nullopt on success.
    static std::optional<std::string> copy(const std::filesystem::path& source,
                                           const std::filesystem::path& destination);
};

} // namespace korvane
