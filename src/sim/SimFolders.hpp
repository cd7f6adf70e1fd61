#pragma once

#include "Platform/Folders.hpp"

namespace korvane {

// A fresh temporary home folder per simulated Mac, removed with it.
class SimFolders : public Folders {
public:
    SimFolders();
    SimFolders(const SimFolders&) = delete;
    SimFolders& operator=(const SimFolders&) = delete;
    ~SimFolders() override;

    std::optional<std::filesystem::path> applicationSupportDirectory() const override;
    std::filesystem::path homeDirectory() const override { return home_; }

    // "~/Library/Application Support/Korvane".
    std::filesystem::path dataFolder() const { return home_ / "Library/Application Support/Korvane"; }
    // Makes the Application Support folder undeterminable.
    bool applicationSupportMissing = false;

private:
    std::filesystem::path home_;
};

} // namespace korvane
