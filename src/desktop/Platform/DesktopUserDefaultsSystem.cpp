/*
 * Maps domain names to property-list files, opening each at its first use and handing the same
 * object to later callers. Names that need special answers are caught before open, which refuses
 * any name that is not a plain file name.
 */
#include "Platform/DesktopUserDefaultsSystem.hpp"

#include <QStandardPaths>

namespace korvane {
namespace {

constexpr const char* systemDockDomain = "com.apple.dock";
constexpr const char* spacesDomain = "com.apple.spaces";

// A domain name becomes a file name in the folder; anything that would reach another folder is
// not a domain.
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

} // namespace

DesktopUserDefaultsSystem::DesktopUserDefaultsSystem(std::filesystem::path folder, std::string standardDomain)
    : folder_(std::move(folder)), standardDomain_(std::move(standardDomain)) {}

std::filesystem::path DesktopUserDefaultsSystem::defaultFolder() {
    return std::filesystem::path(
               QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString()) /
           "Korvane";
}

UserDefaults& DesktopUserDefaultsSystem::standard() {
    // The standard domain's name must be a plain file name, since open answers null for others.
    // The reference lasts as long as domains_ holds the pointer.
    return *open(standardDomain_);
}

std::shared_ptr<UserDefaults> DesktopUserDefaultsSystem::suite(const std::string& name) {
    if (name == systemDockDomain) {
        return nullptr;
    }
    return open(name);
}

std::optional<PropertyDictionary> DesktopUserDefaultsSystem::persistentDomain(const std::string& name) const {
    if (name == spacesDomain && spaces_) {
        return spaces_();
    }
    if (name == systemDockDomain || name == spacesDomain) {
        return std::nullopt;
    }
    const auto domain = open(name);
    if (!domain) {
        return std::nullopt;
    }
    auto values = domain->dictionaryRepresentation();
    // A domain without values, such as one just opened by this call, counts as absent.
    if (values.empty()) {
        return std::nullopt;
    }
    return values;
}

bool DesktopUserDefaultsSystem::synchronize() {
    bool all = true;
    for (const auto& entry : domains_) {
        // synchronize stands left of the && so that it still runs for the remaining domains after
        // one has failed.
        all = entry.second->synchronize() && all;
    }
    return all;
}

std::shared_ptr<PlistUserDefaults> DesktopUserDefaultsSystem::open(const std::string& name) const {
    if (!isPlainFileName(name)) {
        return nullptr;
    }
    // The subscript inserts a null pointer for a new name. Refused names must return before this,
    // or synchronize would meet their null entries.
    auto& domain = domains_[name];
    if (!domain) {
        domain = std::make_shared<PlistUserDefaults>(folder_ / (name + ".plist"));
    }
    return domain;
}

} // namespace korvane
