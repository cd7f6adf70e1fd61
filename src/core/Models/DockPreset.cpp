/*
 * Builds presets, turns their hot keys into text, converts them to and from JSON, and hashes them.
 * A new preset takes both dates from the platform's scheduler, while decoding hands its recorded
 * creation date to the same private constructor and then overwrites what that constructor filled
 * in. Key text comes from a fixed table, with a numeric form for codes it lacks. A new stored
 * field has to be carried through the constructor, both JSON functions and the hash.
 */
#include "Models/DockPreset.hpp"

#include "Foundation/Hasher.hpp"
#include "Models/UrlJsonCoding.hpp"
#include "Platform/Platform.hpp"

#include <map>

namespace korvane {
namespace {

// The names of the platform's virtual key codes for letters, digits, "=", "-" and F1 to F12.
const std::map<std::uint32_t, std::string_view>& keyNames() {
    // Built on the first call and kept until the program ends. The views point at string literals,
    // so a name handed out by keyName() never dangles.
    static const std::map<std::uint32_t, std::string_view> names = {
        {0, "A"},     {1, "S"},   {2, "D"},   {3, "F"},    {4, "H"},    {5, "G"},     {6, "Z"},
        {7, "X"},     {8, "C"},   {9, "V"},   {11, "B"},   {12, "Q"},   {13, "W"},    {14, "E"},
        {15, "R"},    {16, "Y"},  {17, "T"},  {18, "1"},   {19, "2"},   {20, "3"},    {21, "4"},
        {22, "6"},    {23, "5"},  {24, "="},  {25, "9"},   {26, "7"},   {27, "-"},    {28, "8"},
        {29, "0"},    {31, "O"},  {32, "U"},  {34, "I"},   {35, "P"},   {37, "L"},    {38, "J"},
        {40, "K"},    {45, "N"},  {46, "M"},  {122, "F1"}, {120, "F2"}, {99, "F3"},   {118, "F4"},
        {96, "F5"},   {97, "F6"}, {98, "F7"}, {100, "F8"}, {101, "F9"}, {109, "F10"}, {103, "F11"},
        {111, "F12"},
    };
    return names;
}

} // namespace

// The clock is read once and passed on, so createdAt and modifiedAt start exactly equal.
DockPreset::DockPreset(Parameters parameters)
    : DockPreset(std::move(parameters), Platform::current().scheduler().now()) {}

// schemaVersion is not a parameter: it keeps its member default, currentSchemaVersion, until
// decode replaces it.
DockPreset::DockPreset(Parameters parameters, Date now)
    : name(std::move(parameters.name))
    , icon(std::move(parameters.icon))
    , hotkeyModifiers(parameters.hotkeyModifiers)
    , hotkeyKeyCode(parameters.hotkeyKeyCode)
    , dockConfigurationIDs(std::move(parameters.dockConfigurationIDs))
    , appsToLaunch(std::move(parameters.appsToLaunch))
    , appsToQuit(std::move(parameters.appsToQuit))
    , focusModeAppBundleID(std::move(parameters.focusModeAppBundleID))
    , createdAt(now)
    , modifiedAt(now)
    , id_(parameters.id) {}

std::string DockPreset::hotkeyDisplayString() const {
    if (!hasHotkey()) {
        return "None";
    }
    // With commandKey | shiftKey (0x300) and key code 1, the platform's names for the two
    // modifiers are followed by "S".
    return Platform::current().hotKeys().modifierNames(hotkeyModifiers) + keyCodeToString(hotkeyKeyCode);
}

std::optional<std::string_view> DockPreset::keyName(std::uint32_t keyCode) {
    const auto& names = keyNames();
    if (const auto it = names.find(keyCode); it != names.end()) {
        return it->second;
    }
    return std::nullopt;
}

// Codes outside the table still give readable text: 1 becomes "S", while 36 has no entry and
// becomes "(36)".
std::string DockPreset::keyCodeToString(std::uint32_t keyCode) {
    if (const auto name = keyName(keyCode)) {
        return std::string(*name);
    }
    return "(" + std::to_string(keyCode) + ")";
}

DockPreset JsonCoding<DockPreset>::decode(const JsonValue& j, const std::string& path) {
    const JsonReader reader(j, path);
    DockPreset::Parameters parameters;
    parameters.id = reader.required<Uuid>("id");
    // Kept as read and not compared with currentSchemaVersion, so encoding the preset again writes
    // the same number back.
    const auto schemaVersion = reader.required<std::int64_t>("schemaVersion");
    parameters.name = reader.required<std::string>("name");
    parameters.icon = reader.required<std::string>("icon");
    parameters.hotkeyModifiers = reader.required<std::uint32_t>("hotkeyModifiers");
    parameters.hotkeyKeyCode = reader.required<std::uint32_t>("hotkeyKeyCode");
    parameters.dockConfigurationIDs = reader.required<std::vector<Uuid>>("dockConfigurationIDs");
    parameters.appsToLaunch = reader.required<std::vector<Url>>("appsToLaunch");
    parameters.appsToQuit = reader.required<std::vector<Url>>("appsToQuit");
    parameters.focusModeAppBundleID = reader.optional<std::string>("focusModeAppBundleID");
    // The constructor sets both dates to createdAt, so modifiedAt must be assigned after this line
    // or the recorded modification time would be lost.
    DockPreset preset(std::move(parameters), reader.required<Date>("createdAt"));
    preset.schemaVersion = schemaVersion;
    preset.modifiedAt = reader.required<Date>("modifiedAt");
    return preset;
}

Json JsonCoding<DockPreset>::encode(const DockPreset& v) {
    return JsonObjectBuilder()
        .set("id", v.id())
        .set("schemaVersion", v.schemaVersion)
        .set("name", v.name)
        .set("icon", v.icon)
        .set("hotkeyModifiers", v.hotkeyModifiers)
        .set("hotkeyKeyCode", v.hotkeyKeyCode)
        .set("dockConfigurationIDs", v.dockConfigurationIDs)
        .set("appsToLaunch", v.appsToLaunch)
        .set("appsToQuit", v.appsToQuit)
        .set("focusModeAppBundleID", v.focusModeAppBundleID)
        .set("createdAt", v.createdAt)
        .set("modifiedAt", v.modifiedAt)
        .build();
}

} // namespace korvane

std::size_t std::hash<korvane::DockPreset>::operator()(const korvane::DockPreset& value) const noexcept {
    // Covers the same twelve fields that operator== compares. Changing any of them, modifiedAt
    // included, can change the hash, so a preset must not be edited while it is a key in a hashed
    // container.
    return korvane::Hasher()
        .combine(value.id(), value.schemaVersion, value.name, value.icon, value.hotkeyModifiers,
                 value.hotkeyKeyCode, value.dockConfigurationIDs, value.appsToLaunch, value.appsToQuit,
                 value.focusModeAppBundleID, value.createdAt, value.modifiedAt)
        .finalize();
}
