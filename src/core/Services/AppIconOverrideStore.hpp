#pragma once

#include "Foundation/Base64.hpp"
#include "Foundation/Cancellable.hpp"
#include "Foundation/Published.hpp"
#include "Foundation/Url.hpp"
#include "Models/DockConfiguration.hpp"
#include "Models/DockItem.hpp"
#include "Platform/Image.hpp"
#include "Services/FileIconCache.hpp"
#include "Services/IconDataCache.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace korvane {

// Replacement icons the user chose for applications, one PNG file per bundle identifier in the
// folder "icon-overrides" of the data folder. Lookups are cached, and so are misses, so views can
// ask on every redraw and the disk is read at most once per identifier per launch. Main loop only.
// Where the platform decodes away from the loop, an image still being read is the empty image
// until it arrives; then `revision` moves on, and every view resolves its icons again.
class AppIconOverrideStore {
public:
    static AppIconOverrideStore& shared();
    static std::unique_ptr<AppIconOverrideStore> makeShared();

    // `directory` is nullopt when the data folder cannot be determined: then nothing is found and
    // nothing can be stored.
    AppIconOverrideStore(std::optional<std::filesystem::path> directory, Images& images);
    AppIconOverrideStore(const AppIconOverrideStore&) = delete;
    AppIconOverrideStore& operator=(const AppIconOverrideStore&) = delete;

    // Raised by one at every successful store and every remove, and whenever images the platform
    // was still reading arrive; views resolve their icons again.
    Published<std::int64_t> revision{0};

    const std::optional<std::filesystem::path>& directory() const { return directory_; }
    // The icons resolved for applications and files, kept beside the overrides that replace them
    // and so shared by every dock for as long as the store lives.
    FileIconCache& fileIcons() { return fileIcons_; }
    // The images decoded from items' own icon data, shared the same way.
    IconDataCache& iconData() { return iconData_; }

    std::optional<Image> icon(const std::string& bundleID);
    bool hasOverride(const std::string& bundleID) { return icon(bundleID).has_value(); }

    // Stores the image in the file at `file`, as the platform read it (`read`): PNG files byte for
    // byte, anything else the platform reads re-encoded as PNG. True when the file was read and
    // holds an image.
    bool setIcon(const Url& file, const ImageFile& read, const std::string& bundleID);
    // Stores the image as PNG. True only when it was saved.
    bool setIcon(const Image& image, const std::string& bundleID);
    // Stores bytes that must form a readable image, unchanged. True only when they were saved.
    bool setIconData(const Bytes& data, const std::string& bundleID);
    // What giving an item an icon came to.
    struct IconApplication {
        enum class Outcome {
            storedOverride, // an application's icon went into this store
            changedItem,    // `item` holds the icon as its own, for the caller to save
            unreadable,     // the file could not be read, or (for an application) holds no image
            tooManyPixels,  // the image has more than Images::maxPixelCount pixels
            beyondLimits,   // decoding the image takes more memory or time than any image may
            dockTooLarge,   // with the bytes in the item, `dock` could no longer be saved
        };
        Outcome outcome;
        std::optional<DockItem> item;
    };
    // Gives `item`, a top-level item of `dock`, the icon in `file`, as the platform read it
    // (`read`): an application's goes into this store by its bundle identifier; any other item gets
    // the file's bytes as its own icon, as read, in a changed copy for the caller to save (bytes
    // that hold no image too: the item then shows its usual icon). Refused, and logged: an image
    // of more pixels than an icon may have, one whose decoding breaks the platform's limits, and
    // bytes that would take the dock's record past what its file may hold (after which no edit of
    // the dock could be saved).
    IconApplication applyIcon(const Url& file, const ImageFile& read, const DockItem& item,
                              const DockConfiguration& dock);
    // Has the platform read `file`, chosen as an icon, for applyIcon; `completion` gets what it
    // holds on a later turn of the loop.
    void readIconFile(const Url& file, Images::ImageFileCompletion completion) const {
        images_.readImageFile(file.filePath(), std::move(completion));
    }
    // Forgets the override and deletes its file; a missing file is no error.
    void removeIcon(const std::string& bundleID);

    // The names of the stored override files without their extension, sorted: the identifiers as
    // they were made into file names.
    std::vector<std::string> overriddenBundleIDs() const;
    // Deletes every stored override file and forgets every lookup, then counts one change.
    void removeAll();
    // Stores each identifier's bytes as setIconData does; pairs that are not images are skipped.
    void apply(const std::map<std::string, Bytes>& overrides);
    // Each stored name with its file's bytes; files that cannot be read are left out.
    std::map<std::string, Bytes> exportableOverrides() const;

    // The PNG encoding of an image, or nullopt.
    std::optional<Bytes> pngData(const Image& image) const { return images_.pngData(image); }

private:
    // Where the identifier's override lives: "/" and ".." become "_", so an identifier can never
    // leave the folder. nullopt for an identifier that names no file (empty, or holding NUL) or
    // when there is no folder.
    std::optional<std::filesystem::path> fileURL(const std::string& bundleID) const;
    // The override files: the regular files (links to them included) named "*.png" in the folder.
    std::vector<std::filesystem::path> storedFiles() const;

    // Writes bytes known to hold `image` (the empty image: still being read) as the override.
    bool store(const Bytes& data, const Image& image, const std::string& bundleID);
    // Images that were being read have arrived: lookups that gave the empty image ask again.
    void imagesArrived();

    std::optional<std::filesystem::path> directory_;
    Images& images_;
    std::map<std::string, Image> cache_;
    std::set<std::string> knownMissing_;
    FileIconCache fileIcons_;
    IconDataCache iconData_;
    // Last: no arrival reaches a store being destroyed.
    Cancellable arrivals_;
};

} // namespace korvane
