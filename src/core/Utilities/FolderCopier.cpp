#include "Utilities/FolderCopier.hpp"

#include "Foundation/Uuid.hpp"

#include <algorithm>
#include <system_error>

namespace korvane {
namespace {

namespace fs = std::filesystem;

bool isPresent(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// A hidden name in the destination's folder that nothing else uses.
fs::path sibling(const fs::path& destination, const char* purpose) {
    return destination.parent_path() /
           (std::string(".korvane-") + purpose + "-" + Uuid::random().uuidString());
}

// Whether `folder` is `ancestor` itself or lies somewhere inside it.
bool isWithin(const fs::path& folder, const fs::path& ancestor) {
    const auto [end, _] = std::mismatch(ancestor.begin(), ancestor.end(), folder.begin(), folder.end());
    return end == ancestor.end();
}

std::optional<std::string> refusal(const fs::path& source, const fs::path& destination) {
    std::error_code error;
    const auto status = fs::symlink_status(source, error);
    if (error || !fs::exists(status)) {
        return "The item no longer exists.";
    }
    if (isPresent(destination) && fs::equivalent(source, destination, error) && !error) {
        return "An item can’t be copied onto itself.";
    }
    if (fs::is_directory(status)) {
        const fs::path from = fs::canonical(source, error);
        const fs::path into = error ? fs::path() : fs::canonical(destination.parent_path(), error);
        if (!error && isWithin(into, from)) {
            return "A folder can’t be copied into itself.";
        }
    }
    return std::nullopt;
}

// Puts the finished copy at `destination`, replacing what is there. A file replaces a file in one
// step; where a folder is on either side, the old item is moved aside first and put back should
// the new one fail to take its place.
std::optional<std::string> place(const fs::path& copy, const fs::path& destination) {
    std::error_code error;
    const bool replacesFolder =
        isPresent(destination) && (fs::is_directory(fs::symlink_status(destination, error)) ||
                                   fs::is_directory(fs::symlink_status(copy, error)));
    if (!replacesFolder) {
        fs::rename(copy, destination, error);
        return error ? std::optional(error.message()) : std::nullopt;
    }
    const fs::path aside = sibling(destination, "replaced");
    fs::rename(destination, aside, error);
    if (error) {
        return error.message();
    }
    fs::rename(copy, destination, error);
    if (error) {
        std::error_code restore;
        fs::rename(aside, destination, restore);
        return error.message();
    }
    fs::remove_all(aside, error);
    return std::nullopt;
}

} // namespace

std::optional<std::string> FolderCopier::destinationName(const Url& source) {
    const std::string name = source.lastPathComponent();
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return name;
}

std::optional<std::string> FolderCopier::copy(const fs::path& source, const fs::path& destination) {
    if (auto refused = refusal(source, destination)) {
        return refused;
    }
    const fs::path temporary = sibling(destination, "copy");
    std::error_code error;
    fs::copy(source, temporary, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    std::optional<std::string> failed =
        error ? std::optional(error.message()) : place(temporary, destination);
    if (failed) {
        std::error_code cleanup;
        fs::remove_all(temporary, cleanup);
    }
    return failed;
}

} // namespace korvane
