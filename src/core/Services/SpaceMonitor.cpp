/*
 * Reads the system's Spaces preferences and publishes the number of Spaces and the position of the
 * active one. A Space change raises the change count, reads at once and reads again after a short
 * delay. Each read loads the property list, walks down to the first display's Spaces and reduces
 * them to a Snapshot, which refresh() compares with the published values. Data that is missing or
 * has an unexpected shape falls back to defaults instead of failing.
 */
#include "Services/SpaceMonitor.hpp"

#include "Foundation/FileIO.hpp"
#include "Foundation/Logger.hpp"
#include "Foundation/SharedInstance.hpp"
#include "Platform/Platform.hpp"

#include <vector>

namespace korvane {
namespace {

constexpr const char* activeSpaceDidChangeNotification = "com.apple.spaces.activeSpaceDidChange";
// Relative to the home directory, which loadPreferences() puts in front.
constexpr const char* preferencesFile = "Library/Preferences/com.apple.spaces.plist";
constexpr const char* preferencesDomain = "com.apple.spaces";
// The system rewrites its Spaces preferences a moment after announcing the change; a second
// read this much later picks up what the first one missed.
constexpr double settleDelay = 0.4;
// Ordinary desktop Spaces; full-screen applications' Spaces have other types.
constexpr std::int64_t desktopSpaceType = 0;

// Null covers both a missing key and a value of another type. The pointer leads into the given
// dictionary, so it is valid only as long as that dictionary lives and stays unchanged.
const PropertyDictionary* dictionaryAt(const PropertyDictionary& dictionary, const char* key) {
    const auto it = dictionary.find(key);
    return it == dictionary.end() ? nullptr : it->second.get<PropertyDictionary>();
}

const std::string* stringAt(const PropertyDictionary& dictionary, const char* key) {
    const auto it = dictionary.find(key);
    return it == dictionary.end() ? nullptr : it->second.get<std::string>();
}

// A list whose elements are all dictionaries; nullopt when missing or of any other shape.
std::optional<std::vector<const PropertyDictionary*>> dictionaryListAt(const PropertyDictionary& dictionary,
                                                                       const char* key) {
    const auto it = dictionary.find(key);
    const auto* array = it == dictionary.end() ? nullptr : it->second.get<PropertyArray>();
    if (array == nullptr) {
        return std::nullopt;
    }
    std::vector<const PropertyDictionary*> list;
    for (const auto& element : *array) {
        const auto* item = element.get<PropertyDictionary>();
        // One odd element rejects the whole list. Skipping it would shift the positions of those
        // after it, and the active Space's number is such a position.
        if (item == nullptr) {
            return std::nullopt;
        }
        list.push_back(item);
    }
    return list;
}

// A Space without a type, or whose type is not an integer, counts as an ordinary desktop.
bool isCounted(const PropertyDictionary& space) {
    const auto it = space.find("type");
    const auto* type = it == space.end() ? nullptr : it->second.get<std::int64_t>();
    return type == nullptr || *type == desktopSpaceType;
}

} // namespace

SpaceMonitor& SpaceMonitor::shared() {
    return SharedInstance<SpaceMonitor>::get();
}

std::unique_ptr<SpaceMonitor> SpaceMonitor::makeShared() {
    Platform& platform = Platform::current();
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<SpaceMonitor>(new SpaceMonitor(platform.distributedNotificationCenter(),
                                                          platform.scheduler(), platform.folders(),
                                                          platform.userDefaults()));
}

SpaceMonitor::SpaceMonitor(NotificationCenter& distributedCenter, Scheduler& loop, const Folders& folders,
                           const UserDefaultsSystem& defaults)
    : loop_(loop), folders_(folders), defaults_(defaults) {
    refresh();
    observer_ = distributedCenter.addObserver(
        activeSpaceDidChangeNotification,
        lifetime_.guardLater(loop, [](SpaceMonitor& self) { self.handleSpaceChange(); }));
}

void SpaceMonitor::handleSpaceChange() {
    // Raised for each handled change, even when the values read afterwards are the same, and
    // before the first read.
    changeCount = *changeCount + 1;
    refresh();
    // This read may find nothing new, in which case refresh() assigns nothing.
    settleTask_ = loop_.after(settleDelay, [this] { refresh(); });
}

void SpaceMonitor::refresh() {
    const Snapshot snapshot = readSnapshot();
    if (snapshot.count != *spaceCount) {
        spaceCount = snapshot.count;
    }
    if (snapshot.activeNumber != *activeSpaceNumber) {
        activeSpaceNumber = snapshot.activeNumber;
    }
}

// The file is tried first. The persistent domain answers not only when the file cannot be read but
// also when it does not parse or its top level is not a dictionary.
std::optional<PropertyDictionary> SpaceMonitor::loadPreferences() const {
    try {
        const std::string text = readFile(folders_.homeDirectory() / preferencesFile);
        if (auto value = readPropertyList(Bytes(text.begin(), text.end()))) {
            if (const auto* dictionary = value->get<PropertyDictionary>()) {
                // Copied out, because the parsed value is gone once this block ends.
                return *dictionary;
            }
        }
    } catch (const FileError&) {
        // An unreadable file leaves the persistent domain to answer.
    }
    return defaults_.persistentDomain(preferencesDomain);
}

SpaceMonitor::Snapshot SpaceMonitor::readSnapshot() const {
    // Has to stay alive for the whole method: the pointers gathered below all lead into this
    // dictionary.
    const auto preferences = loadPreferences();
    if (!preferences) {
        Logger::dock().debug("Space preferences unreadable; assuming a single Space.");
        return {};
    }
    const auto* configuration = dictionaryAt(*preferences, "SpacesDisplayConfiguration");
    const auto* management =
        configuration != nullptr ? dictionaryAt(*configuration, "Management Data") : nullptr;
    const auto monitors = management != nullptr ? dictionaryListAt(*management, "Monitors") : std::nullopt;
    if (!monitors || monitors->empty()) {
        Logger::dock().debug("Space preferences had an unexpected shape; assuming a single Space.");
        return {};
    }
    // Only the first display's Spaces are counted.
    const PropertyDictionary& monitor = *monitors->front();
    // A missing or malformed list is treated as empty and ends in the default of one Space, number
    // 1.
    const auto spaces =
        dictionaryListAt(monitor, "Spaces").value_or(std::vector<const PropertyDictionary*>{});
    std::vector<const PropertyDictionary*> counted;
    for (const auto* space : spaces) {
        if (isCounted(*space)) {
            counted.push_back(space);
        }
    }
    // When the filter leaves nothing, all Spaces count, so a display with nothing but full-screen
    // Spaces still gets its real number.
    if (counted.empty()) {
        counted = spaces;
    }
    if (counted.empty()) {
        return {};
    }
    const int count = static_cast<int>(counted.size());
    const auto* current = dictionaryAt(monitor, "Current Space");
    const auto* currentUuid = current != nullptr ? stringAt(*current, "uuid") : nullptr;
    if (currentUuid == nullptr) {
        return {count, 1};
    }
    // Positions are those among the counted Spaces. With types 0, 4, 0 and the third one current,
    // counted holds two entries, the match is at index 1 and the result is count 2, number 2.
    for (std::size_t i = 0; i < counted.size(); ++i) {
        if (const auto* uuid = stringAt(*counted[i], "uuid"); uuid != nullptr && *uuid == *currentUuid) {
            return {count, static_cast<int>(i) + 1};
        }
    }
    // The current Space is not among the counted ones, as when a full-screen application is in
    // front; the number then falls back to 1 while the count stays right.
    return {count, 1};
}

} // namespace korvane
