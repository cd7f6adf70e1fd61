#pragma once

#include "Platform/PlistUserDefaults.hpp"

#include <map>

namespace korvane {

// Preferences domains as "<domain>.plist" files in one folder. Each domain opens once and is
// shared by everyone who asks for it, so two holders never overwrite each other's changes.
// The system Dock's domain does not exist on Linux: its suite cannot be opened, and neither it
// nor the Spaces domain has persistent values.
class DesktopUserDefaultsSystem : public UserDefaultsSystem {
public:
    DesktopUserDefaultsSystem(std::filesystem::path folder, std::string standardDomain);

    // The XDG configuration folder plus "Korvane".
    static std::filesystem::path defaultFolder();

    UserDefaults& standard() override;
    std::shared_ptr<UserDefaults> suite(const std::string& name) override;
    std::optional<PropertyDictionary> persistentDomain(const std::string& name) const override;

private:
    // nullptr for a name that is not a plain file name.
    std::shared_ptr<PlistUserDefaults> open(const std::string& name) const;

    std::filesystem::path folder_;
    std::string standardDomain_;
    // Domains open on first use, so a damaged file is reported through the installed log.
    mutable std::map<std::string, std::shared_ptr<PlistUserDefaults>> domains_;
};

} // namespace korvane
