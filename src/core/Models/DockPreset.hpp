#pragma once

#include "Foundation/Date.hpp"
#include "Foundation/Json.hpp"
#include "Foundation/Url.hpp"
#include "Foundation/Uuid.hpp"
#include "Platform/SymbolName.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// A named set of settings fired at once: applications to open and to quit, the docks it names,
// a global hot key and a focus application that fire it.
class DockPreset {
public:
    static constexpr std::int64_t currentSchemaVersion = 1;
    // The most presets the registry holds.
    static constexpr std::size_t maxPresets = 20;

    // The hot key's modifier bits, as the hot-key system numbers them.
    static constexpr std::uint32_t commandKey = 0x100;
    static constexpr std::uint32_t shiftKey = 0x200;
    static constexpr std::uint32_t optionKey = 0x800;
    static constexpr std::uint32_t controlKey = 0x1000;

    // Construction arguments; name the ones that differ from the defaults.
    struct Parameters {
        Uuid id = Uuid::random();
        std::string name = {};
        std::string icon = namedSymbol("dock.rectangle");
        std::uint32_t hotkeyModifiers = 0;
        std::uint32_t hotkeyKeyCode = 0;
        std::vector<Uuid> dockConfigurationIDs = {};
        std::vector<Url> appsToLaunch = {};
        std::vector<Url> appsToQuit = {};
        std::optional<std::string> focusModeAppBundleID = std::nullopt;
    };

    // Stamps both dates with the present time.
    explicit DockPreset(Parameters parameters);

    const Uuid& id() const { return id_; }
    std::int64_t schemaVersion = currentSchemaVersion;
    std::string name;
    // A system symbol shown beside the preset.
    std::string icon;
    // 0 in either field means no hot key.
    std::uint32_t hotkeyModifiers = 0;
    std::uint32_t hotkeyKeyCode = 0;
    std::vector<Uuid> dockConfigurationIDs;
    std::vector<Url> appsToLaunch;
    std::vector<Url> appsToQuit;
    std::optional<std::string> focusModeAppBundleID;
    Date createdAt;
    Date modifiedAt;

    bool hasHotkey() const { return hotkeyModifiers != 0 && hotkeyKeyCode != 0; }
    // The modifiers as the platform names them, then the key: "⌘⇧S" (on a PC keyboard
    // "Super+Shift+S"); "None" without a hot key.
    std::string hotkeyDisplayString() const;
    // The name of one of the fifty named virtual key codes (letters, digits, "=", "-", F1 to F12).
    static std::optional<std::string_view> keyName(std::uint32_t keyCode);

    bool operator==(const DockPreset&) const = default;

private:
    friend struct JsonCoding<DockPreset>;
    DockPreset(Parameters parameters, Date now);

    static std::string keyCodeToString(std::uint32_t keyCode);

    Uuid id_;
};

// Strict: every key but "focusModeAppBundleID" is required.
template <> struct JsonCoding<DockPreset> {
    static DockPreset decode(const JsonValue& j, const std::string& path);
    static Json encode(const DockPreset& v);
};

} // namespace korvane

template <> struct std::hash<korvane::DockPreset> {
    std::size_t operator()(const korvane::DockPreset& value) const noexcept;
};
