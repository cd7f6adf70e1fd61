#pragma once

#include "Foundation/PropertyList.hpp"

#include <memory>
#include <optional>
#include <string>

namespace korvane {

// One preferences domain: typed values under text keys.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    virtual std::optional<PropertyValue> object(const std::string& key) const = 0;
    virtual void set(const std::string& key, PropertyValue value) = 0;
    virtual void remove(const std::string& key) = 0;
    // Writes pending changes out; false when that failed.
    virtual bool synchronize() = 0;
    virtual PropertyDictionary dictionaryRepresentation() const = 0;

    // The platform's conversions: a Bool, a number (non-zero is true) or the texts "YES", "true"
    // and "1" (any letter case) read as true; anything else, or no value, as false.
    bool boolForKey(const std::string& key) const;
    // Numbers as they are, Bools as 0 or 1, numeric text parsed; anything else 0.
    double doubleForKey(const std::string& key) const;
    std::int64_t integerForKey(const std::string& key) const;
    // Text as it is, numbers as their text; anything else nullopt.
    std::optional<std::string> stringForKey(const std::string& key) const;
};

// The user-defaults facility: the application's standard domain, named suites and other
// applications' persistent domains.
class UserDefaultsSystem {
public:
    virtual ~UserDefaultsSystem() = default;

    virtual UserDefaults& standard() = 0;
    // A named suite, or nullptr when the platform cannot open it.
    virtual std::shared_ptr<UserDefaults> suite(const std::string& name) = 0;
    // Another domain's values as stored, or nullopt when there is none.
    virtual std::optional<PropertyDictionary> persistentDomain(const std::string& name) const = 0;
    // Writes the pending changes of every domain opened so far; false when one could not be.
    virtual bool synchronize() = 0;
};

} // namespace korvane
