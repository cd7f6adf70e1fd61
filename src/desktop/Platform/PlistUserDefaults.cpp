#include "Platform/PlistUserDefaults.hpp"

#include "Foundation/Date.hpp"
#include "Foundation/FileIO.hpp"
#include "Foundation/Json.hpp"
#include "Foundation/Logger.hpp"
#include "Foundation/PropertyListReading.hpp"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

namespace korvane {
namespace {

struct DomainFile {
    PropertyDictionary values;
    // The file is there but could not be taken in: it is kept aside before anything replaces it.
    bool damaged = false;
};

DomainFile readDomainFile(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        return {};
    }
    std::string text;
    try {
        text = readFile(file);
    } catch (const FileError& e) {
        Logger::persistence().error("Failed to read preferences %s: %s.", file.string(), e.what());
        return {.values = {}, .damaged = true};
    }
    auto list = readPropertyListKeepingReadableValues(Bytes(text.begin(), text.end()));
    auto* dictionary = list.value ? list.value->get<PropertyDictionary>() : nullptr;
    if (dictionary == nullptr) {
        Logger::persistence().error("Ignoring damaged preferences %s.", file.string());
        return {.values = {}, .damaged = true};
    }
    // One unreadable value costs only itself; the file keeps it until it is kept aside.
    for (const auto& name : list.leftOut) {
        Logger::persistence().error("Ignoring the unreadable preference %s in %s.", name, file.string());
    }
    return {.values = std::move(*dictionary), .damaged = !list.leftOut.empty()};
}

// "<file>.damaged-20261215T050300Z", with a count after it should that name be taken already.
std::filesystem::path keptAsidePath(const std::filesystem::path& file) {
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::string stamp = Date(now).iso8601();
    std::erase_if(stamp, [](char c) { return c == '-' || c == ':'; });
    const std::string base = file.string() + ".damaged-" + stamp;
    std::filesystem::path candidate = base;
    std::error_code error;
    for (int count = 2; std::filesystem::exists(candidate, error); ++count) {
        candidate = base + "-" + std::to_string(count);
    }
    return candidate;
}

} // namespace

PlistUserDefaults::PlistUserDefaults(std::filesystem::path file) : file_(std::move(file)) {
    // One instance of the application runs per user, each domain opens once in it, and a save
    // finishes before it returns: what a save left under a temporary name was left by one killed.
    removeStaleTemporaryFilesOf(file_);
    auto read = readDomainFile(file_);
    values_ = std::move(read.values);
    damaged_ = read.damaged;
}

std::optional<PropertyValue> PlistUserDefaults::object(const std::string& key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) {
        return std::nullopt;
    }
    return it->second;
}

void PlistUserDefaults::set(const std::string& key, PropertyValue value) {
    // A value the file cannot hold exactly would make every later save fail, and one that takes the
    // file past what a preference file may cost would have the next start open it empty: neither
    // enters, and the file stays as it was.
    const auto [entry, added] = values_.try_emplace(key);
    PropertyValue previous = std::exchange(entry->second, std::move(value));
    std::string list;
    try {
        list = writePropertyList(PropertyValue(values_));
    } catch (const EncodingError& e) {
        if (added) {
            values_.erase(entry);
        } else {
            entry->second = std::move(previous);
        }
        Logger::persistence().error("Refusing a preference value in %s: %s", file_.filename().string(),
                                    e.what());
        return;
    }
    unsaved_ = true;
    store(list);
}

void PlistUserDefaults::remove(const std::string& key) {
    if (values_.erase(key) == 0) {
        return;
    }
    unsaved_ = true;
    save();
}

bool PlistUserDefaults::synchronize() {
    return !unsaved_ || save();
}

void PlistUserDefaults::keepDamagedFileAside() {
    if (!damaged_) {
        return;
    }
    const auto aside = keptAsidePath(file_);
    std::error_code error;
    // A linked file (a dotfiles copy) keeps its link, so the save writes through it: the damaged
    // content is copied aside instead of the link being moved. A link to what is no file (a
    // device, a FIFO) has no content to copy and could never be written through: it moves aside.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(file_, error)) &&
        std::filesystem::is_regular_file(std::filesystem::status(file_, error))) {
        std::filesystem::copy_file(file_, aside, error);
    } else {
        std::filesystem::rename(file_, aside, error);
    }
    if (error && error != std::errc::no_such_file_or_directory) {
        throw FileError("Couldn't keep the damaged preferences as \"" + aside.string() +
                        "\": " + error.message());
    }
    if (!error) {
        Logger::persistence().info("Kept the damaged preferences %s as %s.", file_.string(), aside.string());
    }
    damaged_ = false;
}

bool PlistUserDefaults::save() {
    try {
        return store(writePropertyList(PropertyValue(values_)));
    } catch (const EncodingError& e) {
        Logger::persistence().error("Failed to save %s: %s.", file_.filename().string(), e.what());
        return false;
    }
}

bool PlistUserDefaults::store(const std::string& list) {
    try {
        std::error_code error;
        std::filesystem::create_directories(file_.parent_path(), error);
        if (error) {
            throw FileError("Couldn't create the folder \"" + file_.parent_path().string() +
                            "\": " + error.message());
        }
        keepDamagedFileAside();
        writeFileAtomically(file_, list);
    } catch (const FileError& e) {
        Logger::persistence().error("Failed to save %s: %s.", file_.filename().string(), e.what());
        return false;
    }
    unsaved_ = false;
    return true;
}

} // namespace korvane
