#pragma once

#include "Foundation/RawEnum.hpp"

#include <string_view>

namespace korvane {

// The sections of the settings window, in sidebar order. The raw value is the row's title.
struct SettingsSectionCases {
    enum Value { general, docks, presets, hotkeys, rurudeDeze, updates };
};
class SettingsSection : public RawEnum<SettingsSection, SettingsSectionCases> {
public:
    using RawEnum::RawEnum;
    static constexpr RawValueTable<Value, 6> rawValues{{
        {general, "General"},
        {docks, "Docks"},
        {presets, "Presets"},
        {hotkeys, "Hotkeys"},
        {rurudeDeze, "Window Snap"},
        {updates, "Updates"},
    }};
    std::string_view id() const { return rawValue(); }
    // The system symbol shown beside the title.
    std::string_view icon() const;
};

} // namespace korvane
