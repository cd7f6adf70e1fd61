/*
 * Builds, decodes, encodes and hashes the record of one dock, and looks after the ids of its
 * items. Each new or decoded record passes through the private constructor, which sets both dates
 * to one instant and leaves the current schema version in place; decoding then puts the stored
 * version and modification date over them. Defaults for absent keys are chosen during decoding,
 * some of them from fields read earlier.
 */
#include "Models/DockConfiguration.hpp"

#include "Foundation/Hasher.hpp"
#include "Platform/Platform.hpp"

#include <algorithm>
#include <unordered_set>

namespace korvane {
namespace {

Date now() {
    // Asks the platform's scheduler for the time, so a platform must be in place before a record
    // is created without a given date.
    return Platform::current().scheduler().now();
}

} // namespace

// Reads the clock once and passes the result on, so a new record has equal creation and
// modification dates.
DockConfiguration::DockConfiguration(Parameters parameters)
    : DockConfiguration(std::move(parameters), now()) {}

DockConfiguration::DockConfiguration(Parameters parameters, Date now)
    : name(std::move(parameters.name))
    , screenUUID(std::move(parameters.screenUUID))
    , frame(parameters.frame)
    , dockEdge(parameters.dockEdge)
    , orientation(parameters.orientation.value_or(parameters.dockEdge.orientation()))
    , isFloating(parameters.isFloating)
    , floatingAnchor(parameters.floatingAnchor)
    , showOnAllSpaces(parameters.showOnAllSpaces)
    , behavior(std::move(parameters.behavior))
    , showUnpinnedRunningApps(parameters.showUnpinnedRunningApps)
    , style(std::move(parameters.style))
    , items(std::move(parameters.items))
    , createdAt(now)
    , modifiedAt(now)
    , id_(parameters.id) {}

bool DockConfiguration::showsSystemDockApps() const {
    return std::any_of(items.begin(), items.end(), [](const DockItem& item) {
        // The pointer is null for an item that is not a widget, so it must be tested before the
        // tag is read.
        const DockWidget* widget = item.kind.widget();
        return widget != nullptr && widget->tag() == DockWidget::Tag::liveDock;
    });
}

// Goes depth first, each item before its children, and the first holder of an id in that order
// keeps it. For items A, B (with a child A) and B, the child and the last item get new ids and the
// result is 2.
std::size_t DockConfiguration::renewRepeatedItemIds() {
    std::unordered_set<Uuid> seen;
    std::size_t renewed = 0;
    // The lambda receives itself as an argument, since its body cannot use the auto variable it is
    // still initializing.
    const auto renew = [&](auto& self, std::vector<DockItem>& list) -> void {
        for (DockItem& item : list) {
            if (!seen.insert(item.id()).second) {
                item.renewId();
                // The new id is recorded as well, so that a later item cannot share it unnoticed.
                seen.insert(item.id());
                ++renewed;
            }
            self(self, item.children);
        }
    };
    renew(renew, items);
    return renewed;
}

DockConfiguration JsonCoding<DockConfiguration>::decode(const JsonValue& j, const std::string& path) {
    const JsonReader reader(j, path);
    DockConfiguration::Parameters parameters;
    // Replaces the random id that Parameters starts with, so a loaded dock keeps its identity.
    parameters.id = reader.required<Uuid>("id");
    // Records from before the version key was introduced.
    const auto schemaVersion = reader.defaulted<std::int64_t>("schemaVersion", 1);
    parameters.name = reader.required<std::string>("name");
    parameters.screenUUID = reader.optional<std::string>("screenUUID");
    parameters.frame = reader.required<CGRectCodable>("frame");
    parameters.dockEdge = reader.defaulted<DockEdge>("dockEdge", DockEdge::bottom);
    // The edge has to be read first, because it supplies the default orientation.
    parameters.orientation = reader.defaulted<Orientation>("orientation", parameters.dockEdge.orientation());
    parameters.isFloating = reader.defaulted<bool>("isFloating", false);
    parameters.floatingAnchor = reader.optional<NormalizedPoint>("floatingAnchor");
    parameters.showOnAllSpaces = reader.defaulted<bool>("showOnAllSpaces", true);
    // When "behavior" is present, an old top-level "autoHide" beside it is not consulted.
    if (reader.has("behavior")) {
        parameters.behavior = reader.required<DockBehavior>("behavior");
    } else {
        // Older records kept only the auto-hide switch, at the top level.
        parameters.behavior = DockBehavior::fromLegacyAutoHide(reader.defaulted<bool>("autoHide", false));
    }
    parameters.showUnpinnedRunningApps = reader.defaulted<bool>("showUnpinnedRunningApps", true);
    // Retired: the system Dock's applications now come through an item of their own. Still
    // type-checked, as every present key is.
    (void)reader.optional<bool>("mirrorSystemDockApps");
    parameters.style = reader.defaulted<DockStyle>("style", DockStyle::defaultStyle());
    parameters.items = reader.defaulted<std::vector<DockItem>>("items", {});
    // Read as optional instead of with a default, so the clock is asked only when a date is
    // missing.
    const auto createdAt = reader.optional<Date>("createdAt");
    const auto modifiedAt = reader.optional<Date>("modifiedAt");

    DockConfiguration dock(std::move(parameters), createdAt ? *createdAt : now());
    // The constructor has left version 4 here. A record without the key must read as 1, so the
    // value read above replaces it.
    dock.schemaVersion = schemaVersion;
    dock.modifiedAt = modifiedAt ? *modifiedAt : now();
    return dock;
}

Json JsonCoding<DockConfiguration>::encode(const DockConfiguration& v) {
    // The version goes out as the record holds it: one loaded as 1 is saved as 1 unless a caller
    // raises it. The older "autoHide" and "mirrorSystemDockApps" keys are not written back.
    return JsonObjectBuilder()
        .set("id", v.id())
        .set("schemaVersion", v.schemaVersion)
        .set("name", v.name)
        .set("screenUUID", v.screenUUID)
        .set("frame", v.frame)
        .set("dockEdge", v.dockEdge)
        .set("orientation", v.orientation)
        .set("isFloating", v.isFloating)
        .set("floatingAnchor", v.floatingAnchor)
        .set("showOnAllSpaces", v.showOnAllSpaces)
        .set("behavior", v.behavior)
        .set("showUnpinnedRunningApps", v.showUnpinnedRunningApps)
        .set("style", v.style)
        .set("items", v.items)
        .set("createdAt", v.createdAt)
        .set("modifiedAt", v.modifiedAt)
        .build();
}

} // namespace korvane

std::size_t
std::hash<korvane::DockConfiguration>::operator()(const korvane::DockConfiguration& value) const noexcept {
    // The dates take part, so a mere change of modifiedAt can change the hash; a record must not
    // be altered while it serves as a key in a hashed container.
    return korvane::Hasher()
        .combine(value.id(), value.schemaVersion, value.name, value.screenUUID, value.frame, value.dockEdge,
                 value.orientation, value.isFloating, value.floatingAnchor, value.showOnAllSpaces,
                 value.behavior, value.showUnpinnedRunningApps, value.style, value.items, value.createdAt,
                 value.modifiedAt)
        .finalize();
}
