#include "Platform/PlistUserDefaults.hpp"

#include "Foundation/FileIO.hpp"
#include "Foundation/Json.hpp"
#include "Foundation/Logger.hpp"

#include <system_error>

namespace korvane {
namespace {

PropertyDictionary readDomainFile(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        return {};
    }
    std::string text;
    try {
        text = readFile(file);
    } catch (const FileError& e) {
        Logger::persistence().error("Failed to read preferences %s: %s.", file.string(), e.what());
        return {};
    }
    const auto list = readPropertyList(Bytes(text.begin(), text.end()));
    if (const auto* dictionary = list ? list->get<PropertyDictionary>() : nullptr) {
        return *dictionary;
    }
    Logger::persistence().error("Ignoring damaged preferences %s.", file.string());
    return {};
}

} // namespace

PlistUserDefaults::PlistUserDefaults(std::filesystem::path file)
    : file_(std::move(file)), values_(readDomainFile(file_)) {}

std::optional<PropertyValue> PlistUserDefaults::object(const std::string& key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) {
        return std::nullopt;
    }
    return it->second;
}

void PlistUserDefaults::set(const std::string& key, PropertyValue value) {
    values_[key] = std::move(value);
    unsaved_ = true;
    save();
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

bool PlistUserDefaults::save() {
    try {
        std::error_code error;
        std::filesystem::create_directories(file_.parent_path(), error);
        if (error) {
            throw FileError("Couldn't create the folder \"" + file_.parent_path().string() +
                            "\": " + error.message());
        }
        writeFileAtomically(file_, writePropertyList(PropertyValue(values_)));
    } catch (const FileError& e) {
        Logger::persistence().error("Failed to save %s: %s.", file_.filename().string(), e.what());
        return false;
    } catch (const EncodingError& e) {
        Logger::persistence().error("Failed to save %s: %s.", file_.filename().string(), e.what());
        return false;
    }
    unsaved_ = false;
    return true;
}

} // namespace korvane
