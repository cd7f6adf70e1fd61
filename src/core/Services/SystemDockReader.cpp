/*
 * Reads the Dock's property list into a snapshot of edge, auto-hide, sizes and tiles, and
 * republishes it on request or while tracking is on. A refresh runs through loadSnapshot, which
 * reads and decodes the file, and parseSnapshot, which picks out the keys, and ends in the two
 * published values. A missing or wrongly typed value is replaced on its own, whereas an unreadable
 * file gives the fallback snapshot as a whole. Turning tracking on refreshes first and then
 * subscribes to the Dock's notifications; turning it off drops the subscriptions and empties the
 * published values.
 */
#include "Services/SystemDockReader.hpp"

#include "Foundation/FileIO.hpp"
#include "Foundation/Logger.hpp"
#include "Foundation/Text.hpp"
#include "Models/DockStyle.hpp"
#include "Platform/Platform.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <system_error>

namespace korvane {
namespace {

constexpr const char* didRestart = "com.apple.dock.didRestart";
constexpr const char* prefChange = "com.apple.dock.prefchange";

// Where the Dock keeps its tile size and magnified size when the file does not say.
constexpr std::int64_t defaultTileSize = 48;
constexpr std::int64_t defaultLargeSize = 128;
// The Dock magnifies between no growth and twice the tile size.
constexpr double minimumMagnification = 1;
constexpr double maximumMagnification = 2;

const PropertyValue* member(const PropertyDictionary& dictionary, const std::string& key) {
    const auto it = dictionary.find(key);
    return it == dictionary.end() ? nullptr : &it->second;
}

// A missing value, one that is not text and an edge name DockEdge does not know all end as the
// bottom edge.
DockEdge parseEdge(const PropertyValue* value) {
    const auto* text = value != nullptr ? value->get<std::string>() : nullptr;
    return text != nullptr ? DockEdge::fromRawValue(*text).value_or(DockEdge::bottom)
                           : DockEdge(DockEdge::bottom);
}

bool parseBool(const PropertyValue* value) {
    return value != nullptr && truthValue(*value).value_or(false);
}

// Tries integer, then Bool, then double, and gives nothing for other types, so the caller's
// default applies. A Bool counts as 1 or 0.
std::optional<std::int64_t> parseNumber(const PropertyValue* value) {
    if (value == nullptr) {
        return std::nullopt;
    }
    if (const auto* i = value->get<std::int64_t>()) {
        return *i;
    }
    if (const auto* b = value->get<bool>()) {
        return *b ? 1 : 0;
    }
    if (const auto* d = value->get<double>()) {
        // A size that no integer holds is as unusable as a missing one.
        if (!std::isfinite(*d) || std::abs(*d) >= 0x1p63) {
            return std::nullopt;
        }
        // The check above keeps this conversion defined, since a double outside the 64-bit range
        // has no valid integer result. The fraction is cut, not rounded: 47.9 gives 47.
        return static_cast<std::int64_t>(std::trunc(*d));
    }
    return std::nullopt;
}

// Walks tile-data, file-data and _CFURLString. A missing key or a value of another type turns the
// pointer null, and each later step passes the null on, so the chain needs no early returns.
std::optional<Url> tileUrl(const PropertyDictionary& tile) {
    const auto* tileData = member(tile, "tile-data");
    const auto* tileDict = tileData != nullptr ? tileData->get<PropertyDictionary>() : nullptr;
    const auto* fileData = tileDict != nullptr ? member(*tileDict, "file-data") : nullptr;
    const auto* fileDict = fileData != nullptr ? fileData->get<PropertyDictionary>() : nullptr;
    const auto* urlString = fileDict != nullptr ? member(*fileDict, "_CFURLString") : nullptr;
    const auto* text = urlString != nullptr ? urlString->get<std::string>() : nullptr;
    return text != nullptr ? Url::parse(*text) : std::nullopt;
}

// The label lies directly in tile-data, beside file-data. A folder without one still becomes an
// item, just with no label.
std::optional<std::string> folderLabel(const PropertyDictionary& tile) {
    const auto* tileData = member(tile, "tile-data");
    const auto* tileDict = tileData != nullptr ? tileData->get<PropertyDictionary>() : nullptr;
    const auto* label = tileDict != nullptr ? member(*tileDict, "file-label") : nullptr;
    const auto* text = label != nullptr ? label->get<std::string>() : nullptr;
    return text != nullptr ? std::optional<std::string>(*text) : std::nullopt;
}

std::optional<DockItem> parseDockItem(const PropertyDictionary& tile) {
    const auto* typeValue = member(tile, "tile-type");
    const auto* type = typeValue != nullptr ? typeValue->get<std::string>() : nullptr;
    if (type == nullptr) {
        return std::nullopt;
    }
    // Spacers are settled before the URL is looked up, because they become separators without
    // needing one.
    if (*type == "spacer-tile" || *type == "small-spacer-tile" || *type == "flex-spacer-tile") {
        return DockItem(DockItem::Kind::separator(), std::nullopt, std::nullopt);
    }
    if (*type != "file-tile" && *type != "url-tile" && *type != "directory-tile") {
        return std::nullopt;
    }
    auto url = tileUrl(tile);
    if (!url) {
        return std::nullopt;
    }
    // Tested before the extension, so a folder tile stays a labelled file item even if its name
    // ends in ".app".
    if (*type == "directory-tile") {
        return DockItem(DockItem::Kind::file(std::move(*url)), folderLabel(tile), std::nullopt);
    }
    // Lowercasing makes "Tool.APP" count as an application too. This comes before the link test,
    // so a url-tile that points at an application bundle also becomes an app item.
    if (asciiLowercased(url->pathExtension()) == "app") {
        return DockItem(DockItem::Kind::app(std::move(*url)), std::nullopt, std::nullopt);
    }
    // The prefix covers both http and https, so a file-tile holding a web address becomes a link
    // as well.
    if (*type == "url-tile" || url->scheme().starts_with("http")) {
        return DockItem(DockItem::Kind::url(std::move(*url)), std::nullopt, std::nullopt);
    }
    return DockItem(DockItem::Kind::file(std::move(*url)), std::nullopt, std::nullopt);
}

// A section adds its tiles only when every element is a tile dictionary.
void appendSection(const PropertyValue* section, std::vector<DockItem>& items) {
    const auto* tiles = section != nullptr ? section->get<PropertyArray>() : nullptr;
    if (tiles == nullptr || !std::all_of(tiles->begin(), tiles->end(),
                                         [](const PropertyValue& t) { return t.is<PropertyDictionary>(); })) {
        return;
    }
    for (const PropertyValue& tile : *tiles) {
        // The check above has made sure that each element is a dictionary, so the pointer is not
        // null. A tile of an unknown type or without a usable URL is skipped alone and its
        // neighbours stay.
        if (auto item = parseDockItem(*tile.get<PropertyDictionary>())) {
            items.push_back(std::move(*item));
        }
    }
}

// With the error_code overload a path that cannot be examined counts as absent instead of
// throwing.
bool bundleExists(const Url& url) {
    std::error_code ignored;
    return std::filesystem::exists(url.standardized().filePath(), ignored);
}

// Sizes come from the application's own default style, not from the Dock defaults above; edge,
// auto-hide and the lists keep the snapshot's initial values: bottom, off and empty.
SystemDockSnapshot fallbackSnapshot() {
    SystemDockSnapshot snapshot;
    snapshot.iconSize = DockStyle::defaultStyle().iconSize;
    snapshot.magnification = DockStyle::defaultStyle().magnification;
    return snapshot;
}

} // namespace

SystemDockReader::SystemDockReader(NotificationCenter& distributedCenter, Scheduler& loop)
    : distributedCenter_(distributedCenter), loop_(loop) {}

// Repeating the current state does nothing, so a second activation neither reads the file again
// nor subscribes twice.
void SystemDockReader::setTrackingActive(bool active) {
    if (active == isTrackingActive) {
        return;
    }
    isTrackingActive = active;
    if (active) {
        refresh();
        startObserving();
    } else {
        stopTracking();
    }
}

void SystemDockReader::refresh() {
    SystemDockSnapshot snapshot = loadSnapshot();
    // The counts, the edge text and the copy of the URLs are taken before the snapshot is moved
    // from. The snapshot is assigned first, so whatever reacts to the new URLs already finds the
    // snapshot they belong to.
    const auto appCount = snapshot.appURLs.size();
    const auto itemCount = snapshot.items.size();
    const std::string edge(snapshot.edge.rawValue());
    auto appURLs = snapshot.appURLs;
    latestSnapshot = std::move(snapshot);
    persistentAppURLs = std::move(appURLs);
    Logger::dock().debug("System Dock: %ld apps, edge %{public}s, %ld items.", appCount, edge, itemCount);
}

SystemDockSnapshot SystemDockReader::loadSnapshot(const std::optional<std::filesystem::path>& file) {
    const std::filesystem::path path = file.value_or(Platform::current().folders().homeDirectory() /
                                                     "Library/Preferences/com.apple.dock.plist");
    std::optional<PropertyValue> list;
    try {
        const std::string text = readFile(path);
        list = readPropertyList(Bytes(text.begin(), text.end()));
    } catch (const FileError&) {
    }
    // A property list whose root is not a dictionary is handled like a file that could not be
    // read. The pointer refers into list, which therefore has to outlive the parsing.
    const auto* preferences = list ? list->get<PropertyDictionary>() : nullptr;
    if (preferences == nullptr) {
        Logger::dock().error("Could not read com.apple.dock.plist.");
        return fallbackSnapshot();
    }
    return parseSnapshot(*preferences);
}

SystemDockSnapshot SystemDockReader::parseSnapshot(const PropertyDictionary& preferences) {
    SystemDockSnapshot snapshot;
    snapshot.edge = parseEdge(member(preferences, "orientation"));
    snapshot.autoHide = parseBool(member(preferences, "autohide"));
    const std::int64_t tileSize = parseNumber(member(preferences, "tilesize")).value_or(defaultTileSize);
    const std::int64_t largeSize = parseNumber(member(preferences, "largesize")).value_or(defaultLargeSize);
    snapshot.magnification = 1;
    if (parseBool(member(preferences, "magnification"))) {
        // The divisor is at least 1, so a stored tile size of 0 cannot divide by zero. Sizes 64
        // and 96 give 1.5; the defaults 48 and 128 give about 2.67, clamped to 2; a large size
        // below the tile size gives 1.
        const double factor = static_cast<double>(largeSize) / std::max(static_cast<double>(tileSize), 1.0);
        snapshot.magnification = std::clamp(factor, minimumMagnification, maximumMagnification);
    }
    snapshot.iconSize = static_cast<double>(tileSize);
    appendSection(member(preferences, "persistent-apps"), snapshot.items);
    appendSection(member(preferences, "persistent-others"), snapshot.items);
    for (const DockItem& item : snapshot.items) {
        const Url* bundle = item.kind.tag() == DockItem::Kind::Tag::app ? item.kind.target() : nullptr;
        // An application whose bundle is gone keeps its place in items and is left out of appURLs
        // only.
        if (bundle != nullptr && bundleExists(*bundle)) {
            snapshot.appURLs.push_back(*bundle);
        }
    }
    return snapshot;
}

void SystemDockReader::startObserving() {
    // Subscriptions already held mean the reader is observing; adding more would refresh several
    // times for one announcement.
    if (!observers.empty()) {
        return;
    }
    for (const char* name : {didRestart, prefChange}) {
        // Every announcement reads the file once more, after the delivery.
        distributedCenter_
            .addObserver(name, lifetime_.guardLater(loop_, [](SystemDockReader& self) { self.refresh(); }))
            .store(observers);
    }
}

void SystemDockReader::stopTracking() {
    observers.clear();
    persistentAppURLs = std::vector<Url>{};
    latestSnapshot = std::nullopt;
}

} // namespace korvane
