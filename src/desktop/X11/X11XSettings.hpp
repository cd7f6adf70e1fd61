#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace korvane {

// The desktop settings an XSETTINGS manager publishes to every X client (GTK desktops' animation,
// theme and font choices), as read from the bytes of its `_XSETTINGS_SETTINGS` property.
class X11XSettings {
public:
    struct Colour {
        std::uint16_t red = 0;
        std::uint16_t green = 0;
        std::uint16_t blue = 0;
        std::uint16_t alpha = 0;
        bool operator==(const Colour&) const = default;
    };
    using Value = std::variant<std::int32_t, std::string, Colour>;

    // No settings: where no manager runs.
    X11XSettings() = default;

    // The settings in `bytes`; nullopt when they are cut short, name a type or byte order the
    // format lacks, or name one setting twice. Never reads past `bytes`.
    static std::optional<X11XSettings> parse(std::span<const std::uint8_t> bytes);

    // The manager's count of changes, raised with every new set of settings.
    std::uint32_t serial() const { return serial_; }
    // The value named `name` ("Gtk/EnableAnimations"), or nullptr when it is not published.
    const Value* value(std::string_view name) const;

private:
    std::uint32_t serial_ = 0;
    std::map<std::string, Value, std::less<>> values_;
};

} // namespace korvane
