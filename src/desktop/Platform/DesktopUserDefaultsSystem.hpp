#pragma once

#include "Platform/PlistUserDefaults.hpp"

#include <functional>
#include <map>

namespace korvane {

// Preferences domains as "<domain>.plist" files in one folder. Each domain opens once and is
// shared by everyone who asks for it, so two holders never overwrite each other's changes.
// The system Dock's domain does not exist on Linux: its suite cannot be opened and it has no
// persistent values. The Spaces domain is answered by the desktop's Spaces when there are some.
class DesktopUserDefaultsSystem : public UserDefaultsSystem {
public:
    DesktopUserDefaultsSystem(std::filesystem::path folder, std::string standardDomain);

    // The XDG configuration folder plus "Korvane".
    static std::filesystem::path defaultFolder();

    UserDefaults& standard() override;
    std::shared_ptr<UserDefaults> suite(const std::string& name) override;
    std::optional<PropertyDictionary> persistentDomain(const std::string& name) const override;
    bool synchronize() override;

    // Where the Spaces domain's values come from (the X desktops); none by default.
    void setSpacesDomain(std::function<PropertyDictionary()> spaces) { spaces_ = std::move(spaces); }

private:
    // nullptr for a name that is not a plain file name.
    std::shared_ptr<PlistUserDefaults> open(const std::string& name) const;

    std::filesystem::path folder_;
    std::string standardDomain_;
    std::function<PropertyDictionary()> spaces_;
    // Domains open on first use, so a damaged file is reported through the installed log.
    mutable std::map<std::string, std::shared_ptr<PlistUserDefaults>> domains_;
};

} // namespace korvane
