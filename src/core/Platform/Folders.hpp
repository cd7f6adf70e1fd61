#pragma once

#include <filesystem>
#include <optional>

namespace korvane {

// The folders the platform names for the user.
class Folders {
public:
    virtual ~Folders() = default;
    // The first user-domain Application Support folder; nullopt when it cannot be determined.
    virtual std::optional<std::filesystem::path> applicationSupportDirectory() const = 0;
    virtual std::filesystem::path homeDirectory() const = 0;
};

} // namespace korvane
