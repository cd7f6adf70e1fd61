#pragma once

#include "Platform/UserDefaults.hpp"

#include <map>
#include <set>

namespace korvane {

// One in-memory preferences domain.
class SimUserDefaults : public UserDefaults {
public:
    std::optional<PropertyValue> object(const std::string& key) const override;
    void set(const std::string& key, PropertyValue value) override;
    void remove(const std::string& key) override;
    bool synchronize() override;
    PropertyDictionary dictionaryRepresentation() const override { return values_; }

    int synchronizeCount() const { return synchronizeCount_; }

private:
    PropertyDictionary values_;
    int synchronizeCount_ = 0;
};

// Domains in memory. Suites open unless a test makes them unopenable, and share their values
// with the persistent domain of the same name, as on the platform.
class SimUserDefaultsSystem : public UserDefaultsSystem {
public:
    UserDefaults& standard() override { return standard_; }
    std::shared_ptr<UserDefaults> suite(const std::string& name) override;
    std::optional<PropertyDictionary> persistentDomain(const std::string& name) const override;
    bool synchronize() override;

    void setUnopenable(const std::string& suiteName, bool unopenable = true);
    SimUserDefaults& domain(const std::string& name);

private:
    SimUserDefaults standard_;
    std::map<std::string, std::shared_ptr<SimUserDefaults>> domains_;
    std::set<std::string> unopenable_;
};

} // namespace korvane
