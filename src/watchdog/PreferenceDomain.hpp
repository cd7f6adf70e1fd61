#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace korvane::watchdog {

// A value as a preference domain stores it; the alternative chooses the typed write.
using PreferenceValue = std::variant<bool, std::int64_t, double, std::string>;

// Another program's preference domain, opened by name.
class PreferenceDomain {
public:
    virtual ~PreferenceDomain() = default;

    // An absent key reads as false.
    virtual bool boolForKey(const std::string& key) const = 0;
    // An absent key reads as 0.
    virtual double doubleForKey(const std::string& key) const = 0;
    virtual void setValue(const std::string& key, const PreferenceValue& value) = 0;
    // Pushes the writes out so that the domain's owner reads them when it starts again.
    virtual void synchronize() = 0;
};

} // namespace korvane::watchdog
