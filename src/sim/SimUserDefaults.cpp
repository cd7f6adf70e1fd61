/*
 * Keeps preferences in memory as a standard domain plus named ones made on first request. suite()
 * and domain() hand out the same object for a name, so a value written through one is read through
 * the other. Synchronizing only counts the call.
 */
#include "SimUserDefaults.hpp"

namespace korvane {

std::optional<PropertyValue> SimUserDefaults::object(const std::string& key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) {
        return std::nullopt;
    }
    return it->second;
}

void SimUserDefaults::set(const std::string& key, PropertyValue value) {
    values_[key] = std::move(value);
}

void SimUserDefaults::remove(const std::string& key) {
    values_.erase(key);
}

bool SimUserDefaults::synchronize() {
    ++synchronizeCount_;
    return true;
}

std::shared_ptr<UserDefaults> SimUserDefaultsSystem::suite(const std::string& name) {
    // Checked before the lookup, so the mark also hides a domain that already exists; its values
    // are kept and reappear once the mark is lifted.
    if (unopenable_.contains(name)) {
        return nullptr;
    }
    auto& domain = domains_[name];
    if (!domain) {
        domain = std::make_shared<SimUserDefaults>();
    }
    return domain;
}

std::optional<PropertyDictionary> SimUserDefaultsSystem::persistentDomain(const std::string& name) const {
    const auto it = domains_.find(name);
    // The lookup creates nothing: an unrequested name is absent, while a requested but unused one
    // gives an empty dictionary.
    if (it == domains_.end()) {
        return std::nullopt;
    }
    return it->second->dictionaryRepresentation();
}

bool SimUserDefaultsSystem::synchronize() {
    bool all = standard_.synchronize();
    for (const auto& entry : domains_) {
        // The call stands before `all`, since the other order would skip the remaining domains
        // after one failure.
        all = entry.second->synchronize() && all;
    }
    return all;
}

void SimUserDefaultsSystem::setUnopenable(const std::string& suiteName, bool unopenable) {
    if (unopenable) {
        unopenable_.insert(suiteName);
    } else {
        unopenable_.erase(suiteName);
    }
}

SimUserDefaults& SimUserDefaultsSystem::domain(const std::string& name) {
    auto& domain = domains_[name];
    if (!domain) {
        domain = std::make_shared<SimUserDefaults>();
    }
    return *domain;
}

} // namespace korvane
