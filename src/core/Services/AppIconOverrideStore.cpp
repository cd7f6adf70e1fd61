/*
 * Keeps replacement icons as PNG files in one folder, with two in-memory records in front of it:
 * images already resolved and identifiers known to have none. A lookup tries both records before
 * it reads the disk, and every way of setting an icon ends in store(), which writes the file first
 * and then updates the records. Changes raise the revision last, so whoever reacts to it by asking
 * again meets the new state. Icons for items without a bundle identifier never touch the folder;
 * they go back to the caller inside a changed item.
 */
#include "Services/AppIconOverrideStore.hpp"

#include "Foundation/FileIO.hpp"
#include "Foundation/Logger.hpp"
#include "Foundation/SharedInstance.hpp"
#include "Foundation/Text.hpp"
#include "Platform/Platform.hpp"
#include "Services/RecordFileStore.hpp"

#include <algorithm>
#include <cctype>

namespace korvane {
namespace {

// Non-overlapping, scanning from the start.
std::string replaceAll(const std::string& text, std::string_view from, char to) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        // Near the end compare() looks only at the characters left, so a partial match counts as
        // different. A replaced match is skipped whole: "a...b" with ".." becomes "a_.b".
        if (text.compare(at, from.size(), from) == 0) {
            out.push_back(to);
            at += from.size();
        } else {
            out.push_back(text[at++]);
        }
    }
    return out;
}

Bytes toBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Whether `dock`, with its top-level item of `changed`'s id replaced by `changed`, can be saved.
bool fitsWith(DockConfiguration dock, const DockItem& changed) {
    // `dock` is a copy, so the caller's configuration stays as it is. If no top-level item has the
    // id, the dock is measured unchanged.
    const auto it = std::find_if(dock.items.begin(), dock.items.end(),
                                 [&](const DockItem& item) { return item.id() == changed.id(); });
    if (it != dock.items.end()) {
        *it = changed;
    }
    return RecordFileStore::fitsInRecordFile(dock);
}

} // namespace

AppIconOverrideStore& AppIconOverrideStore::shared() {
    return SharedInstance<AppIconOverrideStore>::get();
}

std::unique_ptr<AppIconOverrideStore> AppIconOverrideStore::makeShared() {
    Platform& platform = Platform::current();
    auto dataFolder = RecordFileStore::dataFolder(platform.folders());
    std::optional<std::filesystem::path> directory;
    // Without a data folder the store is still created, and fileURL() then answers nullopt for
    // every identifier.
    if (dataFolder) {
        directory = *dataFolder / "icon-overrides";
    }
    return std::make_unique<AppIconOverrideStore>(std::move(directory), platform.images());
}

AppIconOverrideStore::AppIconOverrideStore(std::optional<std::filesystem::path> directory, Images& images)
    : directory_(std::move(directory))
    , images_(images)
    , arrivals_(images.arrivals.sinkChanges([this](std::int64_t) { imagesArrived(); })) {}

void AppIconOverrideStore::imagesArrived() {
    // An empty image stands for one still being read. Dropping such entries makes the next icon()
    // call decode the file again, now that the pixels are there; finished images stay cached.
    std::erase_if(cache_, [](const auto& entry) { return entry.second.isEmpty(); });
    iconData_.forgetPending();
    // Comes after the clean-up, or views reacting to the change would be handed the old empty
    // images.
    revision = *revision + 1;
}

std::optional<std::filesystem::path> AppIconOverrideStore::fileURL(const std::string& bundleID) const {
    // A NUL has to be refused because system calls end a path at it, and the file opened would not
    // be the one named.
    if (!directory_ || bundleID.empty() || bundleID.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    // The slashes go first, then the dots: "a/../b" becomes "a_.._b" and then "a___b". The result
    // has no separator left, so it is a single name inside the folder.
    const std::string name = replaceAll(replaceAll(bundleID, "/", '_'), "..", '_');
    return *directory_ / (name + ".png");
}

std::optional<Image> AppIconOverrideStore::icon(const std::string& bundleID) {
    // The cached image may be the empty one, which callers get as an existing override still being
    // read, not as a miss.
    if (const auto cached = cache_.find(bundleID); cached != cache_.end()) {
        return cached->second;
    }
    if (knownMissing_.contains(bundleID)) {
        return std::nullopt;
    }
    std::optional<Image> image;
    if (const auto file = fileURL(bundleID)) {
        try {
            image = images_.decode(toBytes(readFile(*file)));
        } catch (const FileError&) {
            // A missing or unreadable file is simply no override.
        }
    }
    if (!image) {
        // Covers a missing file, an unreadable one, one that does not decode and an identifier
        // without a file name. The miss is remembered until store() or removeAll() clears it, so a
        // file put into the folder by other means goes unnoticed until then.
        knownMissing_.insert(bundleID);
        return std::nullopt;
    }
    // An image still being read is kept as the empty image until it arrives.
    cache_.insert_or_assign(bundleID, *image);
    return image;
}

bool AppIconOverrideStore::setIconData(const Bytes& data, const std::string& bundleID) {
    // Decoding first keeps bytes that are no image off the disk, and gives store() the image it
    // caches.
    const auto image = images_.decode(data);
    if (!image) {
        Logger::dock().error("Replacement icon data for %s is not a readable image.", bundleID);
        return false;
    }
    return store(data, *image, bundleID);
}

bool AppIconOverrideStore::store(const Bytes& data, const Image& image, const std::string& bundleID) {
    const auto file = fileURL(bundleID);
    if (!file) {
        Logger::dock().error("Failed to save icon override for %s: %s.", bundleID,
                             directory_ ? "the identifier names no file" : "there is no data folder");
        return false;
    }
    // The disk is written before any record in memory changes, so a failure leaves the previous
    // override, the cache and the revision as they were.
    try {
        // Succeeds without effect when the folder is already there; it is created only once there
        // is something to store.
        std::filesystem::create_directories(*directory_);
        writeFileAtomically(*file, std::string(data.begin(), data.end()));
    } catch (const std::filesystem::filesystem_error& e) {
        Logger::dock().error("Failed to save icon override for %s: %s.", bundleID, e.code().message());
        return false;
    } catch (const FileError& e) {
        Logger::dock().error("Failed to save icon override for %s: %s.", bundleID, e.what());
        return false;
    }
    cache_.insert_or_assign(bundleID, image);
    // icon() looks in the cache first, but imagesArrived() can later drop an empty entry from it.
    // An identifier left among the misses would then be reported as having no override although
    // its file exists.
    knownMissing_.erase(bundleID);
    revision = *revision + 1;
    Logger::dock().info("Set icon override for %s.", bundleID);
    return true;
}

bool AppIconOverrideStore::setIcon(const Image& image, const std::string& bundleID) {
    // An image given without file bytes has to be encoded first; one that cannot be encoded leaves
    // the store untouched.
    const auto png = pngData(image);
    if (!png) {
        Logger::dock().error("Could not convert replacement icon for %s to PNG.", bundleID);
        return false;
    }
    return store(*png, image, bundleID);
}

bool AppIconOverrideStore::setIcon(const Url& file, const ImageFile& read, const std::string& bundleID) {
    if (read.verdict != ImageFile::Verdict::image) {
        Logger::dock().error("Could not read replacement icon at %s.", file.lastPathComponent());
        return false;
    }
    // The extension decides, in any letter case: "Icon.PNG" is stored byte for byte, while a JPEG
    // goes through pngData(), because each stored file is named ".png".
    if (asciiLowercased(file.pathExtension()) == "png") {
        store(read.bytes, read.image, bundleID);
    } else {
        setIcon(read.image, bundleID);
    }
    return true;
}

AppIconOverrideStore::IconApplication AppIconOverrideStore::applyIcon(const Url& file, const ImageFile& read,
                                                                      const DockItem& item,
                                                                      const DockConfiguration& dock) {
    using Outcome = IconApplication::Outcome;
    using Verdict = ImageFile::Verdict;
    // The refusals for size and limits come before the item is looked at, so they hold for
    // applications and other items alike.
    switch (read.verdict) {
    case Verdict::unreadable:
        return {Outcome::unreadable, std::nullopt};
    case Verdict::tooManyPixels:
        Logger::dock().error("Refused the icon %s: its %ld × %ld pixels are more than an icon may have.",
                             file.lastPathComponent(), static_cast<long>(read.pixelSize.width),
                             static_cast<long>(read.pixelSize.height));
        return {Outcome::tooManyPixels, std::nullopt};
    case Verdict::beyondLimits:
        Logger::dock().error("Refused the icon %s: reading it takes more memory or time than an image may.",
                             file.lastPathComponent());
        return {Outcome::beyondLimits, std::nullopt};
    case Verdict::image:
    // Not refused yet: for an application setIcon() turns it down below, which gives `unreadable`,
    // while any other item keeps the bytes as they are.
    case Verdict::notAnImage:
        break;
    }
    if (const auto bundleID = item.bundleID()) {
        return {setIcon(file, read, *bundleID) ? Outcome::storedOverride : Outcome::unreadable, std::nullopt};
    }
    DockItem changed = item;
    changed.customIconData = read.bytes;
    // The icon's bytes become part of the dock's own record, so the whole dock is measured with
    // the changed item in place before the change is offered.
    if (!fitsWith(dock, changed)) {
        Logger::dock().error("Refused the icon %s: the dock %s would be too large to save.",
                             file.lastPathComponent(), dock.id().uuidString());
        return {Outcome::dockTooLarge, std::nullopt};
    }
    return {Outcome::changedItem, std::move(changed)};
}

void AppIconOverrideStore::removeIcon(const std::string& bundleID) {
    if (const auto file = fileURL(bundleID)) {
        std::error_code ignored; // no file to remove is as good as a removed one
        std::filesystem::remove(*file, ignored);
    }
    cache_.erase(bundleID);
    // The answer is already known, so the next lookup is spared a trip to the disk.
    knownMissing_.insert(bundleID);
    revision = *revision + 1;
    Logger::dock().info("Removed icon override for %s.", bundleID);
}

std::vector<std::string> AppIconOverrideStore::overriddenBundleIDs() const {
    std::vector<std::string> names;
    for (const auto& file : storedFiles()) {
        // stem() takes off only the last extension: "com.example.app.png" gives "com.example.app".
        names.push_back(file.stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void AppIconOverrideStore::removeAll() {
    // storedFiles() returns a finished list, so deleting does not disturb a directory walk in
    // progress.
    for (const auto& file : storedFiles()) {
        std::error_code ignored; // a file gone meanwhile is as good as a removed one
        std::filesystem::remove(file, ignored);
    }
    cache_.clear();
    // The misses are forgotten too, so the next lookup of each identifier reads the disk once
    // more.
    knownMissing_.clear();
    revision = *revision + 1;
}

void AppIconOverrideStore::apply(const std::map<std::string, Bytes>& overrides) {
    for (const auto& [bundleID, data] : overrides) {
        // The result is not needed: a pair that fails is logged and the rest still go in. Each
        // pair stored raises the revision by one.
        setIconData(data, bundleID);
    }
}

std::map<std::string, Bytes> AppIconOverrideStore::exportableOverrides() const {
    std::map<std::string, Bytes> overrides;
    for (const auto& file : storedFiles()) {
        try {
            // The keys are file names without their extension. Passing them to apply() leads back
            // to the same files, since a sanitised name holds no "/" or ".." to replace.
            overrides.emplace(file.stem().string(), toBytes(readFile(file)));
        } catch (const FileError&) {
            // An unreadable file has nothing to export.
        }
    }
    return overrides;
}

std::vector<std::filesystem::path> AppIconOverrideStore::storedFiles() const {
    std::vector<std::filesystem::path> files;
    if (!directory_) {
        return files;
    }
    std::error_code error; // no folder yet: nothing stored
    // A failure to open or to advance sets `error` and ends the loop, so the files found up to
    // then are still returned.
    for (std::filesystem::directory_iterator it(*directory_, error), end; !error && it != end;
         it.increment(error)) {
        // Kept apart from `error`, so that one entry whose type cannot be read is left out without
        // ending the walk. The extension is compared exactly; "x.PNG" is not listed.
        std::error_code unreadable;
        if (it->path().extension() == ".png" && it->is_regular_file(unreadable)) {
            files.push_back(it->path());
        }
    }
    return files;
}

} // namespace korvane
