/*
 * Stands in for the machine in the watchdog's tests. A test sets the public fields of
 * FakeEnvironment, runs the code under test and then reads the same fields back. Domains opened
 * from it write straight into its dock map, and synchronisations and child processes go into one
 * effects list, so their order relative to each other can be checked. describe() turns preferences
 * into text for comparing and printing.
 */
#pragma once

#include "WatchdogEnvironment.hpp"

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace korvane::watchdog::test {

using Preferences = std::map<std::string, PreferenceValue>;

// Text that shows each value's type, for comparisons whose failures read well.
inline std::string describe(const std::optional<Preferences>& preferences) {
    // A domain that cannot be opened must differ from an open one without keys, which gives an
    // empty text.
    if (!preferences) {
        return "<cannot be opened>";
    }
    std::string text;
    for (const auto& [key, value] : *preferences) {
        text += key + "=";
        std::visit(
            [&text](const auto& held) {
                using Held = std::decay_t<decltype(held)>;
                if constexpr (std::is_same_v<Held, std::string>) {
                    text += "string:" + held;
                } else if constexpr (std::is_same_v<Held, bool>) {
                    // Without a branch of its own a bool would reach the last one and read
                    // "int:1".
                    text += held ? "bool:true" : "bool:false";
                } else if constexpr (std::is_same_v<Held, double>) {
                    // std::to_string gives six decimals, so 0.5 reads "double:0.500000" and
                    // doubles that differ only beyond the sixth decimal read the same.
                    text += "double:" + std::to_string(held);
                } else {
                    text += "int:" + std::to_string(held);
                }
            },
            value);
        text += "; ";
    }
    return text;
}

// The Dock's domain as a map shared by every opening; synchronisations go to the effect trace.
class FakeDomain final : public PreferenceDomain {
public:
    // Both are held by reference, so the map and the list must outlive the domain.
    FakeDomain(Preferences& values, std::vector<std::string>& effects) : values_(values), effects_(effects) {}

    bool boolForKey(const std::string& key) const override {
        const auto found = values_.find(key);
        if (found == values_.end()) {
            return false;
        }
        // A value of another type counts as false, just as a missing key does.
        const bool* flag = std::get_if<bool>(&found->second);
        return flag != nullptr && *flag;
    }

    double doubleForKey(const std::string& key) const override {
        const auto found = values_.find(key);
        if (found == values_.end()) {
            return 0;
        }
        if (const double* number = std::get_if<double>(&found->second)) {
            return *number;
        }
        // A whole number stored as an integer also answers as a double, 48 as 48.0; a bool or a
        // string falls through to 0.
        if (const std::int64_t* integer = std::get_if<std::int64_t>(&found->second)) {
            return static_cast<double>(*integer);
        }
        return 0;
    }

    void setValue(const std::string& key, const PreferenceValue& value) override { values_[key] = value; }
    void synchronize() override { effects_.push_back("synchronize"); }

private:
    Preferences& values_;
    std::vector<std::string>& effects_;
};

// An environment whose every answer the test sets; child processes go to the effect trace.
class FakeEnvironment final : public WatchdogEnvironment {
public:
    double clock = 0;
    // Nothing: whether it runs cannot be told.
    std::optional<bool> appRunning = false;
    std::optional<std::filesystem::path> folder;
    // Nothing: the domain cannot be opened.
    std::optional<Preferences> dock;
    std::vector<std::string> effects;
    std::ostringstream logOutput;

    double now() const override { return clock; }
    std::optional<bool> isAppRunning() const override { return appRunning; }
    std::optional<std::filesystem::path> dataFolder() const override { return folder; }

    std::unique_ptr<PreferenceDomain> openPreferenceDomain(const std::string& name) override {
        if (!dock || name != "com.apple.dock") {
            return nullptr;
        }
        // The domain refers to the map inside dock, which is how a test sees the changes
        // afterwards; dock must not be emptied while a domain is open.
        return std::make_unique<FakeDomain>(*dock, effects);
    }

    void runAndWait(const std::filesystem::path& executable,
                    const std::vector<std::string>& arguments) override {
        // Program and arguments are joined by single spaces, as in "/usr/bin/killall Dock".
        std::string command = executable.string();
        for (const std::string& argument : arguments) {
            command += " " + argument;
        }
        effects.push_back(command);
    }

    Logger& logger() override { return logger_; }

private:
    // Must stay declared after logOutput, because members are initialised in order of declaration
    // and this one takes the stream.
    Logger logger_{logOutput};
};

} // namespace korvane::watchdog::test
