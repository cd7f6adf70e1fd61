/*
 * Constructs window layouts and their entries and moves them to and from JSON. The public
 * constructors end in private ones that take every identifying value, and fill in what the caller
 * did not give: a random identifier and, for a layout, the present time. Decoding calls the
 * private ones directly, so a stored identifier and capture time are kept, not replaced by new
 * ones.
 */
#include "Models/WindowLayout.hpp"

#include "Platform/Platform.hpp"

namespace korvane {

WindowLayout::WindowEntry::WindowEntry(std::uint32_t windowID, std::string ownerBundleID,
                                       std::int32_t ownerPID, std::string windowTitle, const Rect& frame,
                                       std::string screenUUID, bool isMinimized, bool isFullScreen)
    : WindowEntry(Uuid::random(), windowID, std::move(ownerBundleID), ownerPID, std::move(windowTitle),
                  CGRectCodable(frame), std::move(screenUUID), isMinimized, isFullScreen) {}

WindowLayout::WindowEntry::WindowEntry(Uuid id, std::uint32_t windowID, std::string ownerBundleID,
                                       std::int32_t ownerPID, std::string windowTitle, CGRectCodable frame,
                                       std::string screenUUID, bool isMinimized, bool isFullScreen)
    : windowID(windowID)
    , ownerBundleID(std::move(ownerBundleID))
    , ownerPID(ownerPID)
    , windowTitle(std::move(windowTitle))
    , frame(frame)
    , screenUUID(std::move(screenUUID))
    , isMinimized(isMinimized)
    , isFullScreen(isFullScreen)
    , id_(id) {}

WindowLayout::WindowLayout(std::string name, std::vector<WindowEntry> entries)
    : WindowLayout(Uuid::random(), std::move(name), std::move(entries)) {}

// The time comes from the platform's scheduler, so Platform::current() must be usable before a
// layout is built this way; the decoder bypasses this constructor.
WindowLayout::WindowLayout(Uuid id, std::string name, std::vector<WindowEntry> entries)
    : WindowLayout(id, std::move(name), std::move(entries), Platform::current().scheduler().now()) {}

// schemaVersion is not a parameter: it starts at currentSchemaVersion, and a caller with another
// version must set it afterwards.
WindowLayout::WindowLayout(Uuid id, std::string name, std::vector<WindowEntry> entries, Date capturedAt)
    : name(std::move(name)), capturedAt(capturedAt), entries(std::move(entries)), id_(id) {}

WindowLayout::WindowEntry JsonCoding<WindowLayout::WindowEntry>::decode(const JsonValue& j,
                                                                        const std::string& path) {
    const JsonReader reader(j, path);
    // The arguments go by position, and several neighbours share a type or convert silently, so
    // their order must follow the constructor. C++ leaves the order of the reads open, so which of
    // several bad keys is met first may vary between compilers.
    return WindowLayout::WindowEntry(
        reader.required<Uuid>("id"), reader.required<std::uint32_t>("windowID"),
        reader.required<std::string>("ownerBundleID"), reader.required<std::int32_t>("ownerPID"),
        reader.required<std::string>("windowTitle"), reader.required<CGRectCodable>("frame"),
        reader.required<std::string>("screenUUID"), reader.required<bool>("isMinimized"),
        reader.required<bool>("isFullScreen"));
}

Json JsonCoding<WindowLayout::WindowEntry>::encode(const WindowLayout::WindowEntry& v) {
    return JsonObjectBuilder()
        .set("id", v.id())
        .set("windowID", v.windowID)
        .set("ownerBundleID", v.ownerBundleID)
        .set("ownerPID", v.ownerPID)
        .set("windowTitle", v.windowTitle)
        .set("frame", v.frame)
        .set("screenUUID", v.screenUUID)
        .set("isMinimized", v.isMinimized)
        .set("isFullScreen", v.isFullScreen)
        .build();
}

WindowLayout JsonCoding<WindowLayout>::decode(const JsonValue& j, const std::string& path) {
    const JsonReader reader(j, path);
    auto id = reader.required<Uuid>("id");
    // Read but not compared with currentSchemaVersion, so the number alone does not refuse a
    // layout.
    const auto schemaVersion = reader.required<std::int64_t>("schemaVersion");
    auto name = reader.required<std::string>("name");
    const auto capturedAt = reader.required<Date>("capturedAt");
    auto entries = reader.required<std::vector<WindowLayout::WindowEntry>>("entries");
    WindowLayout layout(id, std::move(name), std::move(entries), capturedAt);
    // Overwrites the current version set by the constructor, so a layout read with version 3 is
    // written back with 3.
    layout.schemaVersion = schemaVersion;
    return layout;
}

Json JsonCoding<WindowLayout>::encode(const WindowLayout& v) {
    return JsonObjectBuilder()
        .set("id", v.id())
        .set("schemaVersion", v.schemaVersion)
        .set("name", v.name)
        .set("capturedAt", v.capturedAt)
        .set("entries", v.entries)
        .build();
}

} // namespace korvane
