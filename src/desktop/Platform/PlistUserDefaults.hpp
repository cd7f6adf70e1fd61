#pragma once

#include "Platform/UserDefaults.hpp"

#include <filesystem>

namespace korvane {

// One preferences domain kept in a typed property-list file, written binary so that every value
// read is written back as it was (XML keeps dates only to the second); an XML file is read as
// well. The file is read once, when the domain opens; every change is written at once, so nothing
// waits in memory to be lost. A file that cannot be read as a dictionary opens as an empty domain
// (logged); one that holds a value it could not write back exactly opens without that value (each
// logged) and with every other. Either stays as it is until a change is saved, which first moves it
// aside as "<file>.damaged-<time>", so no setting is lost without a copy. A value that the file
// could not hold exactly, or that would take it past what a preference file may cost, is refused
// by `set` (logged): what is written always reads back whole. Temporary files that killed saves
// of the file left behind are removed when the domain opens.
class PlistUserDefaults : public UserDefaults {
public:
    explicit PlistUserDefaults(std::filesystem::path file);

    std::optional<PropertyValue> object(const std::string& key) const override;
    void set(const std::string& key, PropertyValue value) override;
    void remove(const std::string& key) override;
    // Writes the file when a change has not reached it yet (an earlier write failed).
    bool synchronize() override;
    PropertyDictionary dictionaryRepresentation() const override { return values_; }

    const std::filesystem::path& file() const { return file_; }

private:
    // Writes the values; false, logged, where the file could not be written.
    bool save();
    // Writes `list`, the values as a property list, keeping a damaged file aside first.
    bool store(const std::string& list);
    void keepDamagedFileAside();

    std::filesystem::path file_;
    PropertyDictionary values_;
    bool unsaved_ = false;
    bool damaged_ = false;
};

} // namespace korvane
