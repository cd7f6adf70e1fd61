#pragma once

#include "Foundation/Json.hpp"
#include "Foundation/RawEnum.hpp"
#include "Utilities/TimeZone.hpp"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korvane {

// The payload of a widget item: which live tile it is and, for the clock and the pet, the
// settings a dock file stored for it.
class DockWidget {
public:
    struct ClockConfiguration {
        struct FormatCases {
            enum Value { digital24, digital12, analog };
        };
        class Format : public RawEnum<Format, FormatCases> {
        public:
            using RawEnum::RawEnum;
            static constexpr RawValueTable<Value, 3> rawValues{{
                {digital24, "digital24"},
                {digital12, "digital12"},
                {analog, "analog"},
            }};
            std::string_view displayName() const;
        };

        Format format = Format::digital24;
        bool showsSeconds = false;
        bool showsDate = true;
        // A zone of the time-zone database; absent means local time.
        std::optional<std::string> timeZoneIdentifier;

        // 24-hour digits with the date, local time.
        static ClockConfiguration defaultConfiguration();

        // Tile length in icon cells: the longer the text the face shows, the longer the tile.
        double mainAxisSpan() const;
        // The date-format pattern of the digital faces; empty for the analog face.
        std::string_view timeFormat() const;
        // The stored zone when the database knows it, else the system's zone now.
        TimeZone timeZone() const;

        bool operator==(const ClockConfiguration&) const = default;
    };

    struct PetConfiguration {
        struct SpeciesCases {
            enum Value { cat, dog, bird, blob };
        };
        class Species : public RawEnum<Species, SpeciesCases> {
        public:
            using RawEnum::RawEnum;
            static constexpr RawValueTable<Value, 4> rawValues{{
                {cat, "cat"},
                {dog, "dog"},
                {bird, "bird"},
                {blob, "blob"},
            }};
            std::string_view displayName() const;
            // Three faces the pet cycles through while idle, one just after it was petted, one
            // when its energy is low.
            std::array<std::string_view, 3> idleFaces() const;
            std::string_view happyFace() const;
            std::string_view sleepyFace() const;
        };

        Species species = Species::cat;
        std::string name;

        static PetConfiguration defaultConfiguration();

        bool operator==(const PetConfiguration&) const = default;
    };

    enum class Tag { clock, shelf, spaceIndicator, liveDock, pet };

    static DockWidget clock(ClockConfiguration configuration);
    static DockWidget shelf();
    static DockWidget spaceIndicator();
    static DockWidget liveDock();
    static DockWidget pet(PetConfiguration configuration);

    // The widgets offered for insertion, in menu order, the clock and the pet with their defaults.
    static std::vector<DockWidget> allInsertable();

    Tag tag() const { return tag_; }
    // The clock's or the pet's settings; nullptr for the other widgets.
    const ClockConfiguration* clockConfiguration() const {
        return std::get_if<ClockConfiguration>(&payload_);
    }
    const PetConfiguration* petConfiguration() const { return std::get_if<PetConfiguration>(&payload_); }

    std::string displayName() const;
    // The system symbol that stands for the widget wherever an icon is needed.
    std::string_view symbolName() const;
    // Tile length along the dock, in icon cells.
    double mainAxisSpan() const;
    // Only the shelf holds dropped files.
    bool acceptsFileDrops() const { return tag_ == Tag::shelf; }

    bool operator==(const DockWidget&) const = default;

private:
    DockWidget(Tag tag, std::variant<std::monostate, ClockConfiguration, PetConfiguration> payload)
        : tag_(tag), payload_(std::move(payload)) {}

    Tag tag_;
    std::variant<std::monostate, ClockConfiguration, PetConfiguration> payload_;
};

template <> struct JsonCoding<DockWidget::ClockConfiguration> {
    static DockWidget::ClockConfiguration decode(const JsonValue& j, const std::string& path);
    static Json encode(const DockWidget::ClockConfiguration& v);
};

template <> struct JsonCoding<DockWidget::PetConfiguration> {
    static DockWidget::PetConfiguration decode(const JsonValue& j, const std::string& path);
    static Json encode(const DockWidget::PetConfiguration& v);
};

// One member named after the case; the clock and the pet wrap their settings in "_0".
template <> struct JsonCoding<DockWidget> {
    static DockWidget decode(const JsonValue& j, const std::string& path);
    static Json encode(const DockWidget& v);
};

} // namespace korvane

template <> struct std::hash<korvane::DockWidget::ClockConfiguration> {
    std::size_t operator()(const korvane::DockWidget::ClockConfiguration& value) const noexcept;
};

template <> struct std::hash<korvane::DockWidget::PetConfiguration> {
    std::size_t operator()(const korvane::DockWidget::PetConfiguration& value) const noexcept;
};

template <> struct std::hash<korvane::DockWidget> {
    std::size_t operator()(const korvane::DockWidget& value) const noexcept;
};
